/*
 * Holds the built-in flag and signals only when its value really changes.
 */
#include "regex.h"

Regex::Regex(QObject* parent)
    : ObjectBase(parent)
{
}

void Regex::setBuildIn(bool buildIn)
{
    if (m_buildIn == buildIn)
        return;
    m_buildIn = buildIn;
    emit buildInChanged();
}
