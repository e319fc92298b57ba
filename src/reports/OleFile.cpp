// libgsf (and with it GLib) is included before any Qt header.
#include "reports/OleFile.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <mutex>

namespace kordan::reports {

namespace {

// Drops a GObject reference when it leaves scope.
template <class T> struct Ref {
    T* p;
    explicit Ref(T* ptr) : p(ptr) {}
    // p may be null; only a non-null pointer is unreferenced.
    ~Ref() {
        if (p)
            g_object_unref(p);
    }
    // Not copyable, so each reference is dropped exactly once.
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
};

} // namespace

std::optional<QByteArray> oleFile(const std::vector<std::pair<QString, QByteArray>>& streams) {
    // gsf_init runs once per process, even when several threads build files at the same time.
    static std::once_flag init;
    std::call_once(init, [] { gsf_init(); });

    Ref<GsfOutput> sink(gsf_output_memory_new());
    if (!sink.p)
        return std::nullopt;
    bool ok = true;
    {
        Ref<GsfOutfile> ole(gsf_outfile_msole_new(sink.p));
        if (!ole.p)
            return std::nullopt;
        for (const auto& [name, bytes] : streams) {
            const QByteArray utf8 = name.toUtf8();
            // FALSE makes each child a stream rather than a storage.
            Ref<GsfOutput> child(gsf_outfile_new_child(ole.p, utf8.constData(), FALSE));
            if (!child.p) {
                ok = false;
                break;
            }
            // Write, then close; if either fails, the remaining streams are not written.
            ok = gsf_output_write(child.p, gsize(bytes.size()),
                                  reinterpret_cast<const guint8*>(bytes.constData())) &&
                 gsf_output_close(child.p);
            if (!ok)
                break;
        }
        // The compound file is closed even after a failed stream, and a failed close also fails
        // the result.
        ok = gsf_output_close(GSF_OUTPUT(ole.p)) && ok;
    }
    if (!ok)
        return std::nullopt;
    const gsf_off_t size = gsf_output_size(sink.p);
    const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.p));
    // An empty or unreadable result counts as a failure.
    if (!data || size <= 0)
        return std::nullopt;
    // The bytes are copied out before sink's reference is dropped on return.
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace kordan::reports
