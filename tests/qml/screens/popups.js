// The open question and notice popups of a window, found through its overlay:
// [{title, message, ok, cancel}] with the texts and the two buttons.
function openConfirmations(testCase, overlay) {

    var out = []
    if (!overlay)
        return out
    for (var i = 0; i < overlay.children.length; ++i) {
        var popupItem = overlay.children[i]
        if (!popupItem.visible)
            continue
        var message = testCase.findChild(popupItem, "message")
        if (!message)
            continue
        var content = message.parent
        out.push({ title: testCase.findChild(content, "title").text, message: message.text,
                   ok: testCase.findChild(content, "okButton"), cancel: testCase.findChild(content, "cancelButton") })
    }
    return out
}
