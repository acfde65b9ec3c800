import QtQuick
import QtQuick.Layouts

// The picture of a screen: nothing, its own image, or a mosaic of the logos
// of the workspaces in its current layout's cells, placed as the cells are.
// Everything is a binding, so layout, cell and logo changes show at once.
RowLayout {
    id: root
    property var screen: null
    property real mosaicSize: 50
    property bool fromScreen: true
    property int logoType: 0
    property url imageSource

    readonly property int effectiveType: fromScreen ? (screen ? screen.logoType : 0) : logoType
    readonly property string layoutName: screen ? screen.currentLayout : ""
    readonly property real half: mosaicSize / 2

    // The picture of cell i: the logo of its resource's workspace when that
    // workspace shows a custom logo.
    function cellSource(resource) {
        if (!resource || !resource.workspace || resource.workspace.logoType !== 1)
            return ""
        return resource.workspace.imageBase64
    }
    readonly property var cellSources: screen ? [cellSource(screen.resource0), cellSource(screen.resource1),
                                                 cellSource(screen.resource2), cellSource(screen.resource3)]
                                              : ["", "", "", ""]

    visible: effectiveType !== 0 && (!fromScreen || screen !== null && screen !== undefined)

    ZarvoImage {
        id: customLogo
        objectName: "customLogo"
        visible: root.effectiveType === 1
        Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
        fillMode: Image.Pad
        sourceSize.width: root.mosaicSize
        sourceSize.height: root.mosaicSize
        source: root.effectiveType !== 1 ? "" : (root.fromScreen ? root.screen.imageBase64 : root.imageSource)
    }

    Item {
        id: mosaic
        objectName: "mosaic"
        visible: root.effectiveType === 2
        Layout.fillWidth: true
        Layout.fillHeight: true

        // single: one picture at the left edge, vertically centred.
        RowLayout {
            objectName: "mosaic_single"
            anchors.fill: parent
            visible: root.layoutName === "single"
            ZarvoImage {
                objectName: "cell0"
                Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
                fillMode: Image.Pad
                sourceSize.width: root.mosaicSize
                sourceSize.height: root.mosaicSize
                source: parent.visible ? root.cellSources[0] : ""
            }
        }

        ColumnLayout {
            objectName: "mosaic_twoh"
            anchors.fill: parent
            visible: root.layoutName === "twoh"
            MosaicCell { index: 0; Layout.preferredWidth: root.mosaicSize; Layout.preferredHeight: root.half; limit: root.half; picture: root.cellSources[0] }
            MosaicCell { index: 1; Layout.preferredWidth: root.mosaicSize; Layout.preferredHeight: root.half; limit: root.half; picture: root.cellSources[1] }
        }

        RowLayout {
            objectName: "mosaic_twov"
            anchors.fill: parent
            visible: root.layoutName === "twov"
            MosaicCell { index: 0; Layout.preferredWidth: root.half; Layout.preferredHeight: root.mosaicSize; limit: root.half; picture: root.cellSources[0] }
            MosaicCell { index: 1; Layout.preferredWidth: root.half; Layout.preferredHeight: root.mosaicSize; limit: root.half; picture: root.cellSources[1] }
        }

        ColumnLayout {
            objectName: "mosaic_threetop"
            anchors.fill: parent
            visible: root.layoutName === "threetop"
            RowLayout {
                MosaicCell { index: 0; Layout.fillWidth: true; Layout.preferredHeight: root.half; limit: root.half; picture: root.cellSources[0] }
            }
            RowLayout {
                MosaicCell { index: 1; limit: root.half; picture: root.cellSources[1] }
                MosaicCell { index: 2; limit: root.half; picture: root.cellSources[2] }
            }
        }

        ColumnLayout {
            objectName: "mosaic_threebottom"
            anchors.fill: parent
            visible: root.layoutName === "threebottom"
            RowLayout {
                MosaicCell { index: 1; limit: root.half; picture: root.cellSources[1] }
                MosaicCell { index: 2; limit: root.half; picture: root.cellSources[2] }
            }
            RowLayout {
                MosaicCell { index: 0; Layout.fillWidth: true; Layout.preferredHeight: root.half; limit: root.half; picture: root.cellSources[0] }
            }
        }

        RowLayout {
            objectName: "mosaic_threeleft"
            anchors.fill: parent
            visible: root.layoutName === "threeleft"
            ColumnLayout {
                Layout.preferredWidth: root.half
                MosaicCell { index: 0; limit: root.half; picture: root.cellSources[0] }
            }
            ColumnLayout {
                MosaicCell { index: 1; limit: root.half; picture: root.cellSources[1] }
                MosaicCell { index: 2; limit: root.half; picture: root.cellSources[2] }
            }
        }

        RowLayout {
            objectName: "mosaic_threeright"
            anchors.fill: parent
            visible: root.layoutName === "threeright"
            ColumnLayout {
                MosaicCell { index: 1; limit: root.half; picture: root.cellSources[1] }
                MosaicCell { index: 2; limit: root.half; picture: root.cellSources[2] }
            }
            ColumnLayout {
                Layout.preferredWidth: root.half
                MosaicCell { index: 0; limit: root.half; picture: root.cellSources[0] }
            }
        }

        RowLayout {
            objectName: "mosaic_four"
            anchors.fill: parent
            visible: root.layoutName === "four"
            ColumnLayout {
                Layout.preferredWidth: root.half
                MosaicCell { index: 0; limit: root.half; picture: root.cellSources[0] }
                MosaicCell { index: 1; limit: root.half; picture: root.cellSources[1] }
            }
            ColumnLayout {
                Layout.preferredWidth: root.half
                MosaicCell { index: 2; limit: root.half; picture: root.cellSources[2] }
                MosaicCell { index: 3; limit: root.half; picture: root.cellSources[3] }
            }
        }
    }

    // One cell of an arrangement of two or more: its picture decoded within
    // half the logo's edge and centred, or nothing at all.
    component MosaicCell: Item {
        id: cell
        property int index: 0
        property real limit: 25
        property string picture: ""
        objectName: "cell" + index
        Layout.preferredWidth: limit
        Layout.preferredHeight: limit
        ZarvoImage {
            objectName: "picture"
            anchors.centerIn: parent
            fillMode: Image.Pad
            sourceSize.width: cell.limit
            sourceSize.height: cell.limit
            source: cell.visible ? cell.picture : ""
        }
    }
}
