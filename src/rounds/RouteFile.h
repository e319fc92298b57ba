#pragma once

// Routes as a JSON file, for a site to bring routes in (the demonstration's two routes in
// demo/routes.json): {"routes": [{"name": ..., "marks": [mark numbers in route order],
// "ordered": bool, "weekdays": 0-127 (bit 0 Monday), "shift_start": "hh:nn",
// "shift_end": "hh:nn", "interval_min": n, "erds": [ERD numbers]}]}. Keys follow the
// columns of the route tables. Reading checks the form only; saving a route checks the rest.
#include "store/RouteStore.h"

#include <QByteArray>
#include <vector>

namespace kordan::rounds {

struct RouteFileRead {
    std::vector<store::Route> routes;
    QString error; // what is wrong with the file; empty when it was read
};

RouteFileRead routesFromJson(const QByteArray& json);

} // namespace kordan::rounds
