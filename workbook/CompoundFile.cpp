// libgsf comes first: glib's headers use names that Qt defines as macros.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include "workbook/CompoundFile.h"

#include <memory>
#include <mutex>

namespace workbook {

namespace {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GsfPtr = std::unique_ptr<T, Unref>;

} // namespace

QByteArray compoundFileWithWorkbook(const QByteArray &workbookStream)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { gsf_init(); });

    // The container is made in memory; the caller replaces the file in one step.
    GsfPtr<GsfOutput> sink(gsf_output_memory_new());
    bool written = false;
    {
        GsfPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
        if (!ole)
            return {};
        GsfPtr<GsfOutput> stream(gsf_outfile_new_child(ole.get(), "Workbook", FALSE));
        if (!stream)
            return {};
        written = gsf_output_write(stream.get(), static_cast<size_t>(workbookStream.size()),
                      reinterpret_cast<const guint8 *>(workbookStream.constData()))
            && gsf_output_close(stream.get());
        written = gsf_output_close(GSF_OUTPUT(ole.get())) && written;
    }
    if (!written)
        return {};
    const auto size = static_cast<qsizetype>(gsf_output_size(sink.get()));
    QByteArray file(
        reinterpret_cast<const char *>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()))), size);
    // Closing the container closes the memory sink as well.
    if (!gsf_output_is_closed(sink.get()))
        gsf_output_close(sink.get());
    return file;
}

} // namespace workbook
