/*
 * Hands the optional parent to QObject, which then owns the instance.
 */
#include "enum.h"

Enum::Enum(QObject* parent)
    : QObject(parent)
{
}
