#include "userconfig.h"
#include "logsettings.h"

#include "filesystemutil.h"

#include <QJsonDocument>

QJsonObject UserConfig::read()
{
    return QJsonDocument::fromJson(
               FileSystemUtil::readFile(FileSystemUtil::getUserFileName(FileSystemUtil::ConfigFileName)))
        .object();
}

bool UserConfig::write(const QJsonObject& config)
{
    const QString path = FileSystemUtil::getUserFileName(FileSystemUtil::ConfigFileName);
    if (!FileSystemUtil::writeWhole(path, QJsonDocument(config).toJson(QJsonDocument::Indented))) {
        qCWarning(lcSettings) << "UserConfig::write cannot write" << path;
        return false;
    }
    return true;
}
