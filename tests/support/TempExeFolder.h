#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary executable folder: Marking.mdb, config.ini and label/ are looked up here
// while the object lives.
class TempExeFolder {
public:
    TempExeFolder();
    ~TempExeFolder();
    TempExeFolder(const TempExeFolder &) = delete;
    TempExeFolder &operator=(const TempExeFolder &) = delete;

    // The folder with its trailing separator.
    QString path() const;
    QString file(const QString &name) const { return path() + name; }
    // Copies the shipped label templates (built beside the test binaries) into label/.
    void copyLabelTemplates() const;
    void writeFile(const QString &name, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
};
