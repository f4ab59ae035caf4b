#include "common/Error.h"
#include "report/ReportFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// A label template: anything the reader accepts lays out its sheet without overflow.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const report::ReportFileContent content = report::parseReportFile(xml);
        for (const auto &page : content.pages)
            if (page->labelsPerSheet() < 0 || page->bandRowsPerSheet() < 0)
                __builtin_trap();
    } catch (const common::Error &) {
    }
    return 0;
}
