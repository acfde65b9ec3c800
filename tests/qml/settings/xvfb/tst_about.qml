import QtQuick
import QtTest

// The About dialog on the real controller with the maintenance-tool
// stand-in: the rows, the notices overlay and the update flow. The last case
// starts an update, which shuts the controller down: it runs last.
TestCase {
    id: main
    name: "About"
    width: 1170
    height: 700
    visible: true
    when: windowShown

    property var design: controller.design.general
    function getDesign() { return design }

    // The stand-in tool's answer and log lie beside it, in the program folder.
    readonly property string answerFile: "maintenancetool-answer.txt"
    readonly property string toolLog: "maintenancetool.log"

    property var about: null

    function openAbout() {
        var component = Qt.createComponent("qrc:/About.qml")
        compare(component.status, Component.Ready, component.errorString())
        var d = component.createObject(main, { caller: main })
        verify(d)
        d.closed.connect(function () { d.destroy() })
        d.open()
        tryCompare(d, "opened", true, 5000)
        return d
    }

    function updateQuestion() {
        return findChild(main, "updateConfirmation")
    }

    // A held proxy shows whether the controller has been shut down.
    function initTestCase() {
        controller.addProxy("About proxy", "127.0.0.1", "1", "", "", "HTTP", "", "")
        tryVerify(function () { return controller.proxies.length > 0 }, 5000, "the proxy is held")
    }

    function init() {
        about = openAbout()
    }

    function cleanup() {
        var q = updateQuestion()
        if (q)
            q.close()
        if (findChild(main, "popup"))
            about.close()
        wait(50)
    }

    function test_rows() {
        compare(findChild(about, "title").text, controller.title)
        compare(findChild(about, "version").text, "Version " + controller.version)
        compare(findChild(about, "operatingSystem").text, controller.operatingSystem)
        compare(findChild(about, "resolution").text, controller.resolution)
        var ip = findChild(about, "ipAddress")
        var saved = controller.noproxy.publicIP
        controller.noproxy.publicIP = "ACQUIRING..."
        compare(ip.text, "ACQUIRING...")
        controller.noproxy.publicIP = "203.0.113.7"
        compare(ip.text, "203.0.113.7")
        controller.noproxy.publicIP = saved
        var time = findChild(about, "actualTime")
        verify(/^\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d$/.test(time.text), time.text)
        var first = time.text
        tryVerify(function () { return time.text !== first }, 3000, "the time advances")
    }

    function test_closing() {
        // A click outside does nothing; Escape closes and destroys.
        mouseClick(main, 5, 5)
        verify(about.opened)
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return findChild(main, "popup") === null }, 5000, "destroyed")
        about = openAbout()
        mouseClick(findChild(about, "okButton"))
        tryVerify(function () { return findChild(main, "popup") === null }, 5000, "destroyed")
        about = null
    }

    function test_partiesOverlay() {
        var overlay = findChild(about, "webEula")
        verify(!overlay.visible)
        compare(overlay.url.toString(), controller.parties())
        compare(controller.parties(), harness.servicesUrl + "/content/policies/3rdparties.pdf")
        compare(overlay.width, main.width - 50)
        compare(overlay.height, main.height - 50)
        mouseClick(findChild(about, "partiesButton"))
        verify(overlay.visible)
        mouseClick(findChild(overlay, "closeButton"))
        verify(!overlay.visible)
    }

    function test_updateCheck_data() {
        return [
            { tag: "no update", answer: "none", exclamation: true, text: "Update not found." },
            { tag: "garbage", answer: "garbage", exclamation: true, text: "Update not found." },
            { tag: "update offered, cancelled", answer: "2.1.0.7", exclamation: false,
              text: "Do You want to update to new version '2.1.0.7'?" }
        ]
    }

    function test_updateCheck(data) {
        harness.writeFile(answerFile, data.answer + "\n")
        var before = harness.readFile(toolLog)
        mouseClick(findChild(about, "checkUpdatesButton"))
        var question = updateQuestion()
        verify(question)
        compare(question.confirmationTitle, "UPDATER")
        compare(question.isExclamation, data.exclamation)
        compare(question.confirmationText, data.text)
        verify(about.opened, "the dialog stays open behind")
        var button = findChild(question.contentItem, data.exclamation ? "okButton" : "cancelButton")
        mouseClick(button)
        tryVerify(function () { return updateQuestion() === null }, 5000, "destroyed after closing")
        verify(harness.readFile(toolLog).substring(before.length).indexOf("--updater") < 0, "no updater")
        verify(controller.proxies.length > 0, "no shut-down: the proxies are still held")
    }

    function test_z_updateOkShutsDownThenRunsTheUpdater() {
        harness.writeFile(answerFile, "2.1.0.7\n")
        var before = harness.readFile(toolLog)
        mouseClick(findChild(about, "checkUpdatesButton"))
        var question = updateQuestion()
        verify(question)
        mouseClick(findChild(question.contentItem, "okButton"))
        // The shut-down ran first: the proxies are freed.
        compare(controller.proxies.length, 0)
        var run = ""
        tryVerify(function () {
            run = harness.readFile(toolLog).substring(before.length)
            return run.indexOf("--updater --script") >= 0
        }, 15000, "the updater started")
        verify(run.indexOf("auto_updater.qs") >= 0, run)
        harness.writeFile(answerFile, "none\n")
    }
}
