// The first of a list of screens, workspaces or resources with this name, or null.
function byName(list, name) {
    for (var i = 0; i < list.length; ++i)
        if (list[i].name === name)
            return list[i]
    return null
}
