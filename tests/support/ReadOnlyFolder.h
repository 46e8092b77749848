#pragma once
#include <QString>

// Makes a folder one that nobody may write into, root included, for as long as
// this lives: its write permissions taken away and, where the file system
// allows it, its immutable attribute set (which root cannot write past
// either). held() is false when neither could be done.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool held() const { return m_held; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_held = false;
};
