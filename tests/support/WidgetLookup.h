#pragma once

#include <QString>
#include <QWidget>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace kordan::test {

// The widget of type T named `name` under root for which `mine` holds. Never null: a
// missing widget, one of another type or two of that name end the test with a message that
// says which.
template <class T, class Mine>
T* namedWidget(const QWidget* root, const char* name, const char* kind, Mine mine) {
    if (!root)
        throw std::logic_error(std::string("looking for a ") + kind + " in no window");
    const std::string where =
        std::string(" named \"") + name + "\" in " + root->objectName().toStdString();
    std::vector<T*> found;
    std::vector<std::string> others;
    for (QWidget* w : root->findChildren<QWidget*>(QString::fromLatin1(name))) {
        if (!mine(w))
            continue;
        if constexpr (std::is_same_v<T, QWidget>)
            found.push_back(w);
        else if (T* t = dynamic_cast<T*>(w))
            found.push_back(t);
        else
            others.push_back(w->metaObject()->className());
    }
    if (found.size() == 1)
        return found.front();
    if (found.size() > 1)
        throw std::logic_error(std::to_string(found.size()) + " " + kind + "s" + where);
    if (!others.empty())
        throw std::logic_error(std::string("the ") + kind + where + " is a " + others.front() +
                               ", not the " + typeid(T).name() + " the test expects");
    throw std::logic_error(std::string("no ") + kind + where);
}

// The widget of type T named `name` in root's window, found by its objectName rather than
// through a member of the window; the windows root owns (the wait window, dialogs) are not
// searched.
template <class T> T* widget(const QWidget* root, const char* name) {
    return namedWidget<T>(root, name, "widget",
                          [root](QWidget* w) { return w->window() == root->window(); });
}

// A window of type T named `name` that root owns: one of its dialogs.
template <class T> T* dialog(const QWidget* root, const char* name) {
    return namedWidget<T>(root, name, "dialog",
                          [root](QWidget* w) { return w->isWindow() && w != root; });
}

// The widgets of those names, in that order.
template <class T>
std::vector<T*> widgets(const QWidget* root, std::initializer_list<const char*> names) {
    std::vector<T*> found;
    for (const char* name : names)
        found.push_back(widget<T>(root, name));
    return found;
}

template <class T, class Root> T* widget(const std::unique_ptr<Root>& root, const char* name) {
    return widget<T>(root.get(), name);
}

} // namespace kordan::test
