import QtQuick
import QtWebEngine
import Qt5Compat.GraphicalEffects

// The user's account page on its own, with the home view's profile.
WebEngineView {
    id: webView
    objectName: "webView"
    url: controller.welcomeUrl + "account?hideSidebar=true&hideTopbar=true"
    profile: WebEngineProfile {
        storageName: "movan"
        offTheRecord: false
        httpCacheType: WebEngineProfile.DiskHttpCache
        cachePath: controller.cache
        downloadPath: controller.cache
        persistentStoragePath: controller.cache
        persistentCookiesPolicy: WebEngineProfile.ForcePersistentCookies
        httpCacheMaximumSize: 0
    }
    layer.enabled: true
    layer.effect: OpacityMask {
        maskSource: Rectangle {
            width: webView.width
            height: webView.height
            radius: 10
        }
    }
}
