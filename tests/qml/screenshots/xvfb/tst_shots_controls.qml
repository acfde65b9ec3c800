import QtQuick

// The themed controls and the popups of the kit.
ShotCase {
    name: "ShotsControls"
    shots: [
        { name: "kit-controls", url: Qt.resolvedUrl("KitGallery.qml"), w: 1000, h: 560, wait: 500 },
        { name: "kit-confirmation-question", url: "qrc:/Confirmation.qml", w: 600, h: 300, open: true,
          props: { confirmationText: "Do you want to delete this workspace? Everything it holds goes with it." } },
        { name: "kit-confirmation-notice", url: "qrc:/Confirmation.qml", w: 600, h: 300, open: true,
          props: { confirmationTitle: "ATTENTION", isExclamation: true, confirmationText: "Please enter a name." } },
        { name: "kit-confirmation-export", url: "qrc:/Confirmation.qml", w: 600, h: 300, open: true,
          props: { confirmationTitle: "EXPORT FINISHED", isExclamation: true,
                   confirmationText: "The export was written to /home/investigator/Documents/case-2024-0117-north-harbour/exports/everything-of-the-week.bex." } },
        { name: "kit-confirmation-import-nothing", url: "qrc:/Confirmation.qml", w: 600, h: 300, open: true,
          props: { confirmationTitle: "IMPORT FINISHED", isExclamation: true,
                   confirmationText: "Imported 0 objects. Every resource and group in the file has the name of one "
                                     + "that workspace Case 118 marketplace has already." } },
        { name: "kit-confirmation-import-refused", url: "qrc:/Confirmation.qml", w: 600, h: 300, open: true,
          props: { confirmationTitle: "ATTENTION", isExclamation: true,
                   confirmationText: "The resource list could not be stored in the settings database (another "
                                     + "program, such as a browser window of a workspace, held the file longer "
                                     + "than the program waits; try again in a moment). Nothing was imported." } },
        { name: "kit-import-confirmation", url: "qrc:/ImportConfirmation.qml", w: 600, h: 300, open: true },
        { name: "kit-confirmation-proxy-in-use", url: "qrc:/Confirmation.qml", w: 600, h: 300, open: true,
          props: { confirmationText: "Do You want to delete the proxy \"Exit NL-2\"? The workspaces \"Case 118 "
                                     + "marketplace\", \"Forum watch\", \"Harbour registry\" and \"Vendor "
                                     + "accounts\" use it: after the deletion they will connect without a proxy." } },
    ]
}
