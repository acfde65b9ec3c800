#pragma once
// One special page of a domain: its name and the body fetched for it.
#include <QObject>
#include <QString>

class SpecPage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)

public:
    SpecPage(const QString& name, const QString& content, QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString content() const { return m_content; }
    void setContent(const QString& content);

signals:
    void nameChanged();
    void contentChanged();

private:
    QString m_name;
    QString m_content;
};
