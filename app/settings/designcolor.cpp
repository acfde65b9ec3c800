/*
 * Holds one section of a theme as colour strings plus a transparency number. The constructor reads
 * the section's JSON once: the number first, then each row of kColorKeys, which pairs a key with
 * the setter that receives its text. Construction and later changes thus run through the same
 * setters, which store and signal only when the value differs from the one held. Colour text is
 * kept as written and not checked here, so a misspelt key ends like an absent one, as an empty
 * string. colorKeys() is built from the same table, so the published keys and the keys read cannot
 * drift apart.
 */
#include "designcolor.h"

#include <QJsonValue>
#include <cmath>

namespace {
// Key of the section's "color" object and the setter it feeds, in reading order.
struct ColorKey
{
    // A string literal with static lifetime, so the bare pointer stays valid; it is wrapped as
    // Latin-1 when used, which the plain ASCII keys satisfy.
    const char* key;
    // Only setters taking a const QString& fit this type. setTransparency takes a double, so the
    // constructor calls it apart from the table.
    void (DesignColor::*setter)(const QString&);
};

// A setter without a row here is not fed from the theme file. The dots are part of the key, not a
// path: "text.label" matches {"text.label": "#112233"} and not a "label" nested inside "text". Two
// keys stand twice: "tab.active" feeds setActiveTab and setTabActive, "tab.inactive" feeds
// setInactiveTab and setTabInactive. Dropping one of the twins as a duplicate would leave its
// property unfilled.
const ColorKey kColorKeys[] = {
    {"text.label", &DesignColor::setLabel},
    {"text.value", &DesignColor::setValue},
    {"shadow", &DesignColor::setShadow},
    {"text.title", &DesignColor::setTitle},
    {"icon.normal", &DesignColor::setNormal},
    {"icon.hover", &DesignColor::setHover},
    {"icon.normalinverse", &DesignColor::setNormalInverse},
    {"icon.pressed", &DesignColor::setPressed},
    {"tooltip.background", &DesignColor::setToolTipBackground},
    {"tooltip.text", &DesignColor::setToolTipText},
    {"arrow.normal", &DesignColor::setArrowNormal},
    {"arrow.hover", &DesignColor::setArrowHover},
    {"arrow.normalinverse", &DesignColor::setArrowNormalInverse},
    {"arrow.pressed", &DesignColor::setArrowPressed},
    {"selected.background", &DesignColor::setSelectedBackground},
    {"icon.active", &DesignColor::setActive},
    {"focus.ring", &DesignColor::setFocusRing},
    {"border", &DesignColor::setBorder},
    {"icon.text", &DesignColor::setIconText},
    {"button.blockchain.text", &DesignColor::setButtonBlockchainText},
    {"text.header", &DesignColor::setTextHeader},
    {"tab.active", &DesignColor::setActiveTab},
    {"tab.inactive", &DesignColor::setInactiveTab},
    {"background", &DesignColor::setBackground},
    {"foreground", &DesignColor::setForeground},
    {"background.text", &DesignColor::setBackgroundText},
    {"foreground.text", &DesignColor::setForegroundText},
    {"button.border", &DesignColor::setButtonBorder},
    {"button.background", &DesignColor::setButtonBackground},
    {"button.text", &DesignColor::setButtonText},
    {"control.background", &DesignColor::setControlBackground},
    {"control.text", &DesignColor::setControlText},
    {"control.foreground", &DesignColor::setControlForeground},
    {"control.border", &DesignColor::setControlBorder},
    {"tile.background", &DesignColor::setTileBackground},
    {"tile.foreground", &DesignColor::setTileForeground},
    {"tile.border", &DesignColor::setTileBorder},
    {"tile.button.background", &DesignColor::setTileButtonBackground},
    {"tile.button.text", &DesignColor::setTileButtonText},
    {"tile.button.border", &DesignColor::setTileButtonBorder},
    {"tile.foreground.text", &DesignColor::setTileForegroundText},
    {"tile.background.text", &DesignColor::setTileBackgroundText},
    {"popup.background", &DesignColor::setPopupBackground},
    {"popup.text", &DesignColor::setPopupText},
    {"popup.button.background", &DesignColor::setPopupButtonBackground},
    {"popup.button.border", &DesignColor::setPopupButtonBorder},
    {"radio.on", &DesignColor::setRadioOn},
    {"radio.off", &DesignColor::setRadioOff},
    {"input.background", &DesignColor::setInputBackground},
    {"input.text", &DesignColor::setInputText},
    {"input.disabled.background", &DesignColor::setInputDisabledBackground},
    {"input.disabled.text", &DesignColor::setInputDisabledText},
    {"tile.drop", &DesignColor::setTileDrop},
    {"tab.active", &DesignColor::setTabActive},
    {"tab.active.text", &DesignColor::setTabActiveText},
    {"tab.inactive", &DesignColor::setTabInactive},
    {"tab.inactive.text", &DesignColor::setTabInactiveText},
    {"placeholder", &DesignColor::setPlaceholder},
    {"active.border", &DesignColor::setActiveBorder},
    {"divider", &DesignColor::setDivider},
    {"success.text", &DesignColor::setSuccessText},
    {"failure.text", &DesignColor::setFailureText},
};
} // namespace

// Missing data is not an error: an empty section gives transparency 0 and an empty string for each
// colour in the table. The setters run inside the constructor, before the creator can connect to
// their signals, so it has to read the initial values from the finished object.
DesignColor::DesignColor(const QJsonObject& section, QObject* parent)
    : QObject(parent)
{
    const QJsonValue transparency = section.value(QStringLiteral("transparency"));
    // Only a JSON number counts: 0.4 is taken as it is, while the string "0.4", true or an absent
    // key gives 0.0.
    setTransparency(transparency.isDouble() ? transparency.toDouble() : 0.0);
    // An absent "color", or one that is not an object, becomes an empty object, so the loop below
    // needs no check of its own.
    const QJsonObject color = section.value(QStringLiteral("color")).toObject();
    // No row is skipped. toString() yields a null string for anything but a JSON string, so
    // "shadow": 5 ends the same way as no "shadow" at all.
    for (const ColorKey& entry : kColorKeys)
        (this->*entry.setter)(color.value(QLatin1String(entry.key)).toString());
}

// Returns 62 entries in table order but only 60 different keys, because of the two repeated tab
// keys. A caller that needs unique keys has to remove the repeats itself.
QStringList DesignColor::colorKeys()
{
    QStringList keys;
    for (const ColorKey& entry : kColorKeys)
        keys.append(QLatin1String(entry.key));
    return keys;
}

// Fed by "text.label". The string setters below all follow the same three steps: compare, store,
// signal.
void DesignColor::setLabel(const QString& value)
{
    // The comparison is by text, case included: "#FFAA00" after "#ffaa00" counts as a change
    // although both name the same colour. A null and an empty string compare equal, so clearing an
    // already empty value stays silent. The early return also keeps two properties that are bound
    // to each other from signalling back and forth without end.
    if (m_label == value)
        return;
    // Stored before the signal, because directly connected slots run inside the emit and may read
    // the property back; in the reverse order they would see the old colour.
    m_label = value;
    emit labelChanged();
}

void DesignColor::setValue(const QString& value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged();
}

void DesignColor::setShadow(const QString& value)
{
    if (m_shadow == value)
        return;
    m_shadow = value;
    emit shadowChanged();
}

void DesignColor::setTitle(const QString& value)
{
    if (m_title == value)
        return;
    m_title = value;
    emit titleChanged();
}

// This setter, setHover, setNormalInverse and setPressed take the "icon." keys although their
// names do not say so; the arrow versions carry Arrow in theirs.
void DesignColor::setNormal(const QString& value)
{
    if (m_normal == value)
        return;
    m_normal = value;
    emit normalChanged();
}

void DesignColor::setHover(const QString& value)
{
    if (m_hover == value)
        return;
    m_hover = value;
    emit hoverChanged();
}

void DesignColor::setNormalInverse(const QString& value)
{
    if (m_normalInverse == value)
        return;
    m_normalInverse = value;
    emit normalInverseChanged();
}

void DesignColor::setPressed(const QString& value)
{
    if (m_pressed == value)
        return;
    m_pressed = value;
    emit pressedChanged();
}

void DesignColor::setToolTipBackground(const QString& value)
{
    if (m_toolTipBackground == value)
        return;
    m_toolTipBackground = value;
    emit toolTipBackgroundChanged();
}

void DesignColor::setToolTipText(const QString& value)
{
    if (m_toolTipText == value)
        return;
    m_toolTipText = value;
    emit toolTipTextChanged();
}

// There is no fallback between keys: a theme file that gives "icon.normal" but not "arrow.normal"
// leaves the arrow colour empty.
void DesignColor::setArrowNormal(const QString& value)
{
    if (m_arrowNormal == value)
        return;
    m_arrowNormal = value;
    emit arrowNormalChanged();
}

void DesignColor::setArrowHover(const QString& value)
{
    if (m_arrowHover == value)
        return;
    m_arrowHover = value;
    emit arrowHoverChanged();
}

void DesignColor::setArrowNormalInverse(const QString& value)
{
    if (m_arrowNormalInverse == value)
        return;
    m_arrowNormalInverse = value;
    emit arrowNormalInverseChanged();
}

void DesignColor::setArrowPressed(const QString& value)
{
    if (m_arrowPressed == value)
        return;
    m_arrowPressed = value;
    emit arrowPressedChanged();
}

void DesignColor::setSelectedBackground(const QString& value)
{
    if (m_selectedBackground == value)
        return;
    m_selectedBackground = value;
    emit selectedBackgroundChanged();
}

// Fed by "icon.active", so it belongs with the icon colours above. The similar key "active.border"
// goes to setActiveBorder.
void DesignColor::setActive(const QString& value)
{
    if (m_active == value)
        return;
    m_active = value;
    emit activeChanged();
}

void DesignColor::setFocusRing(const QString& value)
{
    if (m_focusRing == value)
        return;
    m_focusRing = value;
    emit focusRingChanged();
}

// Takes the bare key "border". Button, control, tile and popup button borders have keys of their
// own and do not inherit this one.
void DesignColor::setBorder(const QString& value)
{
    if (m_border == value)
        return;
    m_border = value;
    emit borderChanged();
}

void DesignColor::setIconText(const QString& value)
{
    if (m_iconText == value)
        return;
    m_iconText = value;
    emit iconTextChanged();
}

void DesignColor::setButtonBlockchainText(const QString& value)
{
    if (m_buttonBlockchainText == value)
        return;
    m_buttonBlockchainText = value;
    emit buttonBlockchainTextChanged();
}

void DesignColor::setTextHeader(const QString& value)
{
    if (m_textHeader == value)
        return;
    m_textHeader = value;
    emit textHeaderChanged();
}

// Receives the same "tab.active" text as setTabActive during construction. The two are separate
// members with separate signals, so a later call to one leaves the other as it was.
void DesignColor::setActiveTab(const QString& value)
{
    if (m_activeTab == value)
        return;
    m_activeTab = value;
    emit activeTabChanged();
}

// Paired with setTabInactive in the same way: from "tab.inactive": "#cccccc" both start as
// "#cccccc" and can differ after a later call.
void DesignColor::setInactiveTab(const QString& value)
{
    if (m_inactiveTab == value)
        return;
    m_inactiveTab = value;
    emit inactiveTabChanged();
}

void DesignColor::setBackground(const QString& value)
{
    if (m_background == value)
        return;
    m_background = value;
    emit backgroundChanged();
}

void DesignColor::setForeground(const QString& value)
{
    if (m_foreground == value)
        return;
    m_foreground = value;
    emit foregroundChanged();
}

// Fed by "background.text", which is independent of "background": either may be present without
// the other.
void DesignColor::setBackgroundText(const QString& value)
{
    if (m_backgroundText == value)
        return;
    m_backgroundText = value;
    emit backgroundTextChanged();
}

void DesignColor::setForegroundText(const QString& value)
{
    if (m_foregroundText == value)
        return;
    m_foregroundText = value;
    emit foregroundTextChanged();
}

void DesignColor::setButtonBorder(const QString& value)
{
    if (m_buttonBorder == value)
        return;
    m_buttonBorder = value;
    emit buttonBorderChanged();
}

void DesignColor::setButtonBackground(const QString& value)
{
    if (m_buttonBackground == value)
        return;
    m_buttonBackground = value;
    emit buttonBackgroundChanged();
}

void DesignColor::setButtonText(const QString& value)
{
    if (m_buttonText == value)
        return;
    m_buttonText = value;
    emit buttonTextChanged();
}

void DesignColor::setControlBackground(const QString& value)
{
    if (m_controlBackground == value)
        return;
    m_controlBackground = value;
    emit controlBackgroundChanged();
}

void DesignColor::setControlText(const QString& value)
{
    if (m_controlText == value)
        return;
    m_controlText = value;
    emit controlTextChanged();
}

void DesignColor::setControlForeground(const QString& value)
{
    if (m_controlForeground == value)
        return;
    m_controlForeground = value;
    emit controlForegroundChanged();
}

void DesignColor::setControlBorder(const QString& value)
{
    if (m_controlBorder == value)
        return;
    m_controlBorder = value;
    emit controlBorderChanged();
}

void DesignColor::setTileBackground(const QString& value)
{
    if (m_tileBackground == value)
        return;
    m_tileBackground = value;
    emit tileBackgroundChanged();
}

void DesignColor::setTileForeground(const QString& value)
{
    if (m_tileForeground == value)
        return;
    m_tileForeground = value;
    emit tileForegroundChanged();
}

void DesignColor::setTileBorder(const QString& value)
{
    if (m_tileBorder == value)
        return;
    m_tileBorder = value;
    emit tileBorderChanged();
}

// Tile buttons are coloured apart from the general ones, so a call to setButtonBackground does not
// reach this value.
void DesignColor::setTileButtonBackground(const QString& value)
{
    if (m_tileButtonBackground == value)
        return;
    m_tileButtonBackground = value;
    emit tileButtonBackgroundChanged();
}

void DesignColor::setTileButtonText(const QString& value)
{
    if (m_tileButtonText == value)
        return;
    m_tileButtonText = value;
    emit tileButtonTextChanged();
}

void DesignColor::setTileButtonBorder(const QString& value)
{
    if (m_tileButtonBorder == value)
        return;
    m_tileButtonBorder = value;
    emit tileButtonBorderChanged();
}

void DesignColor::setTileForegroundText(const QString& value)
{
    if (m_tileForegroundText == value)
        return;
    m_tileForegroundText = value;
    emit tileForegroundTextChanged();
}

void DesignColor::setTileBackgroundText(const QString& value)
{
    if (m_tileBackgroundText == value)
        return;
    m_tileBackgroundText = value;
    emit tileBackgroundTextChanged();
}

void DesignColor::setPopupBackground(const QString& value)
{
    if (m_popupBackground == value)
        return;
    m_popupBackground = value;
    emit popupBackgroundChanged();
}

void DesignColor::setPopupText(const QString& value)
{
    if (m_popupText == value)
        return;
    m_popupText = value;
    emit popupTextChanged();
}

// For popup buttons the table has a background and a border key but no text key; "popup.text"
// feeds setPopupText only.
void DesignColor::setPopupButtonBackground(const QString& value)
{
    if (m_popupButtonBackground == value)
        return;
    m_popupButtonBackground = value;
    emit popupButtonBackgroundChanged();
}

void DesignColor::setPopupButtonBorder(const QString& value)
{
    if (m_popupButtonBorder == value)
        return;
    m_popupButtonBorder = value;
    emit popupButtonBorderChanged();
}

void DesignColor::setRadioOn(const QString& value)
{
    if (m_radioOn == value)
        return;
    m_radioOn = value;
    emit radioOnChanged();
}

void DesignColor::setRadioOff(const QString& value)
{
    if (m_radioOff == value)
        return;
    m_radioOff = value;
    emit radioOffChanged();
}

void DesignColor::setInputBackground(const QString& value)
{
    if (m_inputBackground == value)
        return;
    m_inputBackground = value;
    emit inputBackgroundChanged();
}

void DesignColor::setInputText(const QString& value)
{
    if (m_inputText == value)
        return;
    m_inputText = value;
    emit inputTextChanged();
}

// The disabled input colours are held beside the normal ones. Nothing here switches between the
// pairs; whoever reads the properties has to choose.
void DesignColor::setInputDisabledBackground(const QString& value)
{
    if (m_inputDisabledBackground == value)
        return;
    m_inputDisabledBackground = value;
    emit inputDisabledBackgroundChanged();
}

void DesignColor::setInputDisabledText(const QString& value)
{
    if (m_inputDisabledText == value)
        return;
    m_inputDisabledText = value;
    emit inputDisabledTextChanged();
}

void DesignColor::setTileDrop(const QString& value)
{
    if (m_tileDrop == value)
        return;
    m_tileDrop = value;
    emit tileDropChanged();
}

void DesignColor::setTabActive(const QString& value)
{
    if (m_tabActive == value)
        return;
    m_tabActive = value;
    emit tabActiveChanged();
}

void DesignColor::setTabActiveText(const QString& value)
{
    if (m_tabActiveText == value)
        return;
    m_tabActiveText = value;
    emit tabActiveTextChanged();
}

void DesignColor::setTabInactive(const QString& value)
{
    if (m_tabInactive == value)
        return;
    m_tabInactive = value;
    emit tabInactiveChanged();
}

void DesignColor::setTabInactiveText(const QString& value)
{
    if (m_tabInactiveText == value)
        return;
    m_tabInactiveText = value;
    emit tabInactiveTextChanged();
}

void DesignColor::setPlaceholder(const QString& value)
{
    if (m_placeholder == value)
        return;
    m_placeholder = value;
    emit placeholderChanged();
}

// Fed by "active.border" and unrelated to setBorder: changing one neither updates nor signals the
// other.
void DesignColor::setActiveBorder(const QString& value)
{
    if (m_activeBorder == value)
        return;
    m_activeBorder = value;
    emit activeBorderChanged();
}

void DesignColor::setDivider(const QString& value)
{
    if (m_divider == value)
        return;
    m_divider = value;
    emit dividerChanged();
}

void DesignColor::setSuccessText(const QString& value)
{
    if (m_successText == value)
        return;
    m_successText = value;
    emit successTextChanged();
}

void DesignColor::setFailureText(const QString& value)
{
    if (m_failureText == value)
        return;
    m_failureText = value;
    emit failureTextChanged();
}

// The value is stored as given, without limiting it to a range, so a caller that needs bounds must
// apply them first.
void DesignColor::setTransparency(double value)
{
    // Equality is exact, so even a tiny rounding difference is stored and signalled. A NaN on
    // either side counts as a change: setting NaN twice signals twice, and a number replacing NaN
    // is stored too.
    if (m_transparency == value && !std::isnan(value) && !std::isnan(m_transparency))
        return;
    m_transparency = value;
    emit transparencyChanged();
}
