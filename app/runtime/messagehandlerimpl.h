#pragma once
#include <QString>
#include <QtGlobal>
#include <cstdio>

// Set once by main before the handler is installed, then only read.
extern bool logging;     // Debug and Info lines reach the log
extern FILE* logFilePtr; // the main log, null until main opens it

// Writes each message as "<Level>: <raw UTC stamp> <message> (file:line, function)"
// to the main log and to standard error.
void MessageHandlerImpl(QtMsgType type, const QMessageLogContext& context, const QString& message);
