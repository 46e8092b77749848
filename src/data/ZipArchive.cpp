/*
 * Reads members out of zip archives and writes new ones through libzip. An Archive holds the
 * read-only handle, and member() hands the caller a sequential device that decompresses as it is
 * read. That device draws on the archive's handle, so it must be used and destroyed before the
 * Archive is. Writing is separate: write() queues the members first, and zip_close produces the
 * file.
 */
#include "data/ZipArchive.h"

#include <QFile>
#include <zip.h>

namespace data::zip {
namespace {

// A member read through libzip, a piece at a time.
class MemberDevice : public QIODevice {
public:
    MemberDevice(zip_file_t* file, qint64 size) : m_file(file), m_size(size) { open(QIODevice::ReadOnly); }
    ~MemberDevice() override { zip_fclose(m_file); }
    bool isSequential() const override { return true; }
    qint64 size() const override { return m_size; }
    // Counts the bytes taken from libzip; as QIODevice buffers reads, this can run ahead of what
    // the caller has consumed.
    qint64 pos() const override { return m_read; }

protected:
    qint64 readData(char* data, qint64 most) override
    {
        const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(most));
        // zip_fread gives 0 at the end and -1 on an error, and neither may move the position.
        if (got > 0)
            m_read += got;
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file;
    qint64 m_size;
    qint64 m_read = 0;
};

}

Archive::Archive(const QString& path)
{
    int error = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
}

Archive::~Archive()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool Archive::contains(const QString& name) const
{
    // The result is an index, so 0 is a member found and -1 a missing one.
    return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

std::unique_ptr<QIODevice> Archive::member(const QString& name) const
{
    if (!m_zip)
        return nullptr;
    const QByteArray utf8 = name.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(m_zip, utf8.constData(), ZIP_FL_NOCASE, &stat) != 0)
        return nullptr;
    zip_file_t* file = zip_fopen(m_zip, utf8.constData(), ZIP_FL_NOCASE);
    if (!file)
        return nullptr;
    // A size of 0 can also mean that the archive gives none, not that the member is empty.
    return std::make_unique<MemberDevice>(file, (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0);
}

bool write(const QString& path, const QVector<std::pair<QString, QByteArray>>& members, bool firstStored)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (int i = 0; i < members.size(); ++i) {
        // The buffers stay alive until zip_close, which reads them.
        const QByteArray& bytes = members.at(i).second;
        // The last argument, 0, leaves the bytes owned by `members`; libzip does not free them.
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = source ? zip_file_add(archive, members.at(i).first.toUtf8().constData(), source,
                                                        ZIP_FL_ENC_UTF_8)
                                         : -1;
        // The archive takes over the source only when zip_file_add succeeds, so a refused one is
        // freed here.
        if (index < 0) {
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        if (i == 0 && firstStored)
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    return zip_close(archive) == 0;
}

}
