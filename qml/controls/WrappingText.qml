import QtQuick

// A tile caption that shrinks in proportion once the text is longer than maxLen.
Text {
    // A point size, whatever the name says.
    property int initialPixelSize: 10
    property int maxLen: 20

    clip: true
    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
    elide: Text.ElideRight
    textFormat: Text.PlainText
    // An empty text divides by zero: the quotient is infinite and S applies.
    font.pointSize: {
        var size = initialPixelSize / (text.length / maxLen)
        return size > initialPixelSize ? initialPixelSize : size
    }
}
