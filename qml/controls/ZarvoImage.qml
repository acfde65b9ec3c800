import QtQuick

Image {
    smooth: true
    antialiasing: true
}
