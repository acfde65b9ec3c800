/*
 * Filters Qt messages by level and by text, then formats each remaining one once and gives the
 * same line to both outputs.
 */
#include "messagehandlerimpl.h"

#include "timestamp.h"

bool logging = false;
FILE* logFilePtr = nullptr;

void MessageHandlerImpl(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only Debug and Info depend on the switch; warnings and worse are written even with logging
    // off.
    if (!logging && (type == QtDebugMsg || type == QtInfoMsg))
        return;
    // Noise of the controls style and the scene graph, not of the program.
    if (message.contains(QLatin1String("The current style does not support customization of this control"))
        || message.contains(QLatin1String("used with different accesses within the same pass, this is not allowed.")))
        return;

    const QByteArray text = QStringLiteral("%1 %2").arg(TimeStamp::RawUTC(), message).toLocal8Bit();
    const char* format = "Debug: %s (%s:%u, %s)\n";
    switch (type) {
    case QtDebugMsg:
        format = "Debug: %s (%s:%u, %s)\n";
        break;
    case QtWarningMsg:
        format = "Warning: %s (%s:%u, %s)\n";
        break;
    case QtCriticalMsg:
        format = "Critical: %s (%s:%u, %s)\n";
        break;
    case QtFatalMsg:
        format = "Fatal: %s (%s:%u, %s)\n";
        break;
    case QtInfoMsg:
        format = "Info: %s (%s:%u, %s)\n";
        break;
    }
    // Qt leaves these pointers null when a message carries no source context, and "%s" must not
    // receive a null pointer.
    const char* file = context.file ? context.file : "";
    const char* function = context.function ? context.function : "";
    const unsigned line = context.line > 0 ? unsigned(context.line) : 0u;
    if (logFilePtr) {
        std::fprintf(logFilePtr, format, text.constData(), file, line, function);
        // Flushed per message, so the last lines survive an abrupt end such as the abort after a
        // fatal message.
        std::fflush(logFilePtr);
    }
    std::fprintf(stderr, format, text.constData(), file, line, function);
}
