import QtQuick

// The plain label of the interface. Plain text by default: labels mostly show
// names and patterns, which must never be read as markup.
Text {
    elide: Text.ElideRight
    font.pointSize: 8
    textFormat: Text.PlainText
}
