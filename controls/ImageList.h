#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QVector>

// A list of images of one size. Images are kept as ARGB; a mask colour added with an
// image becomes transparent.
class TImageList : public QObject {
public:
    TImageList(int width, int height, QObject *owner = nullptr);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int count() const { return int(m_images.size()); }
    const QImage &image(int index) const { return m_images.at(index); }

    void add(const QImage &image);
    // Every pixel of maskColor becomes transparent.
    void addMasked(const QImage &image, QColor maskColor);

private:
    int m_width;
    int m_height;
    QVector<QImage> m_images;
};
