#include "evidencefile.h"

#include "evidence.h"
#include "fileinfo.h"
#include "timestamp.h"

EvidenceFile::EvidenceFile(const QString& path, const QString& root, const Enums::EvidenceType& type,
                           const QString& uid, QObject* parent)
    : QObject(parent)
{
    Uid = uid.isEmpty() ? TimeStamp::ForFileName(Evidence::Prefix) : uid;
    Path = path;
    Type = type;
    RelativePath = path;
    // Only a leading root is cut: the same text further in is part of the name.
    if (!root.isEmpty() && path.startsWith(root))
        RelativePath = path.mid(root.size());
    m_info = QFileInfo(path);
    m_fileInfo = new FileInfo(m_info, this);
}
