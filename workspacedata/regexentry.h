/*
 * Offers one row to Qt Quick as bindable properties, while the pattern can be read from C++ only.
 * The display text is computed from name and count on each read, so it has no field that could go
 * stale.
 */
#pragma once
// One listed regular expression of the regex match store, with its match
// count for the current tab.
#include <QObject>
#include <QString>

class RegexEntry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(bool internal READ internal WRITE setInternal NOTIFY internalChanged)

public:
    explicit RegexEntry(QObject* parent = nullptr);
    // The only way to give an entry a pattern; the other constructor leaves it empty for good.
    RegexEntry(const int& id, const QString& name, const QString& pattern, QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString displayName() const;
    // Ignores the value, because the text follows from m_name and m_count; change those instead.
    void setDisplayName(const QString&) {}
    int count() const { return m_count; }
    void setCount(const int& count);
    int id() const { return m_id; }
    void setId(const int& id);
    bool internal() const { return m_internal; }
    void setInternal(const bool& internal);

    QString pattern() const { return m_pattern; }

signals:
    void nameChanged();
    void idChanged();
    void displayNameChanged();
    void countChanged();
    void internalChanged();

private:
    QString m_pattern;
    int m_count = 0;
    QString m_name;
    int m_id = 0;
    bool m_internal = false;
};
