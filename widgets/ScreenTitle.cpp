#include "widgets/ScreenTitle.h"

#include <QLabel>

namespace widgets {

void showScreenTitle(QLabel &title)
{
    QFont font = title.font();
    font.setPixelSize(20);
    title.setFont(font);
    QPalette highlight = title.palette();
    highlight.setColor(QPalette::WindowText, highlight.color(QPalette::Highlight));
    title.setPalette(highlight);
}

} // namespace widgets
