/*
 * Setters store a value and emit its signal, and a new name or count also announces displayName,
 * which is built from both.
 */
#include "regexentry.h"

RegexEntry::RegexEntry(QObject* parent)
    : QObject(parent)
{
}

RegexEntry::RegexEntry(const int& id, const QString& name, const QString& pattern, QObject* parent)
    : QObject(parent)
    , m_pattern(pattern)
    , m_name(name)
    , m_id(id)
{
}

void RegexEntry::setName(const QString& name)
{
    m_name = name;
    emit nameChanged();
    emit displayNameChanged();
}

QString RegexEntry::displayName() const
{
    // Name "mail" with count 3 gives "(3) mail". Both values go into one arg() call, so a "%2"
    // inside the name is not substituted.
    return QStringLiteral("(%2) %1").arg(m_name, QString::number(m_count));
}

void RegexEntry::setCount(const int& count)
{
    if (m_count == count)
        return;
    m_count = count;
    emit countChanged();
    emit displayNameChanged();
}

void RegexEntry::setId(const int& id)
{
    m_id = id;
    emit idChanged();
}

void RegexEntry::setInternal(const bool& internal)
{
    if (m_internal == internal)
        return;
    m_internal = internal;
    emit internalChanged();
}
