import QtQuick
import QtWebEngine

Item {
    id: root

    WebEngineProfile {
        id: standinProfile
        storageName: "standin"
        offTheRecord: standinAppData === ""
        persistentStoragePath: standinAppData
        Component.onCompleted: {
            if (standinUserAgent !== "")
                httpUserAgent = standinUserAgent
        }
    }

    WebEngineView {
        id: view
        anchors.fill: parent
        profile: standinProfile
        url: standinUrl
        onLoadingChanged: function(info) { standin.pageEvent(info.url.toString(), info.status) }
    }

    function reload() { view.reload() }
}
