// libgsf comes first: glib's headers use names that Qt defines as macros.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include "workbook/CompoundFile.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>

namespace workbook {

namespace {

// libgsf, with GObject, GIO and libxml2 under it, is loaded at the first workbook rather than
// with the program: most runs write none, and loading them cost every start-up.
struct Gsf {
    decltype(&gsf_init) init = nullptr;
    decltype(&gsf_output_memory_new) outputMemoryNew = nullptr;
    decltype(&gsf_outfile_msole_new) outfileMsoleNew = nullptr;
    decltype(&gsf_outfile_new_child) outfileNewChild = nullptr;
    decltype(&gsf_output_write) outputWrite = nullptr;
    decltype(&gsf_output_close) outputClose = nullptr;
    decltype(&gsf_output_size) outputSize = nullptr;
    decltype(&gsf_output_memory_get_bytes) outputMemoryGetBytes = nullptr;
    decltype(&gsf_output_is_closed) outputIsClosed = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;

    // Null when the library or one of its functions cannot be found.
    static const Gsf *loaded()
    {
        static std::once_flag once;
        static Gsf gsf;
        static bool found = false;
        std::call_once(once, [] { found = gsf.load(); });
        return found ? &gsf : nullptr;
    }

private:
    template <typename Function> static bool resolve(void *library, const char *name, Function &function)
    {
        function = reinterpret_cast<Function>(dlsym(library, name));
        return function != nullptr;
    }

    bool load()
    {
        // Never unloaded: GObject's types cannot be registered twice.
        void *library = dlopen(QUILLORY_GSF_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        const bool all = resolve(library, "gsf_init", init)
            && resolve(library, "gsf_output_memory_new", outputMemoryNew)
            && resolve(library, "gsf_outfile_msole_new", outfileMsoleNew)
            && resolve(library, "gsf_outfile_new_child", outfileNewChild)
            && resolve(library, "gsf_output_write", outputWrite)
            && resolve(library, "gsf_output_close", outputClose)
            && resolve(library, "gsf_output_size", outputSize)
            && resolve(library, "gsf_output_memory_get_bytes", outputMemoryGetBytes)
            && resolve(library, "gsf_output_is_closed", outputIsClosed)
            && resolve(library, "g_object_unref", objectUnref);
        if (all)
            init();
        return all;
    }
};

template <typename T> struct Unref {
    const Gsf *gsf;
    void operator()(T *object) const { gsf->objectUnref(object); }
};
template <typename T> using GsfPtr = std::unique_ptr<T, Unref<T>>;

} // namespace

QByteArray compoundFileWithWorkbook(const QByteArray &workbookStream)
{
    const Gsf *gsf = Gsf::loaded();
    if (!gsf)
        return {};

    // The container is made in memory; the caller replaces the file in one step. The casts
    // stand for GObject's checked ones: each object starts with the one it derives from.
    GsfPtr<GsfOutput> sink(gsf->outputMemoryNew(), { gsf });
    bool written = false;
    {
        GsfPtr<GsfOutfile> ole(gsf->outfileMsoleNew(sink.get()), { gsf });
        if (!ole)
            return {};
        GsfPtr<GsfOutput> stream(gsf->outfileNewChild(ole.get(), "Workbook", FALSE), { gsf });
        if (!stream)
            return {};
        written = gsf->outputWrite(stream.get(), static_cast<size_t>(workbookStream.size()),
                      reinterpret_cast<const guint8 *>(workbookStream.constData()))
            && gsf->outputClose(stream.get());
        written = gsf->outputClose(reinterpret_cast<GsfOutput *>(ole.get())) && written;
    }
    if (!written)
        return {};
    const auto size = static_cast<qsizetype>(gsf->outputSize(sink.get()));
    QByteArray file(reinterpret_cast<const char *>(
                        gsf->outputMemoryGetBytes(reinterpret_cast<GsfOutputMemory *>(sink.get()))),
        size);
    // Closing the container closes the memory sink as well.
    if (!gsf->outputIsClosed(sink.get()))
        gsf->outputClose(sink.get());
    return file;
}

} // namespace workbook
