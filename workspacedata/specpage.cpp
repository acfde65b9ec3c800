/*
 * Both setters compare first and emit only on a real change, so a binding that writes back the
 * same value can't loop.
 */
#include "specpage.h"

SpecPage::SpecPage(const QString& name, const QString& content, QObject* parent)
    : QObject(parent)
    , m_name(name)
    , m_content(content)
{
}

void SpecPage::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void SpecPage::setContent(const QString& content)
{
    if (m_content == content)
        return;
    m_content = content;
    emit contentChanged();
}
