/*
 * Holds the colours of one interface region as text, together with one numeric transparency, and
 * offers each of them as a Qt property. Data enters through the constructor, which takes a JSON
 * section, or later through the setters. It leaves through inline getters that hand back the
 * stored field as it is. Each property names a change signal that carries no value, so a listener
 * is told that something changed and then reads the getter. Property, getter, setter, signal and
 * field form one set per entry, and the blocks below keep these sets in the same order.
 */
#pragma once
// One colour set of a theme: the colours of one region of the interface,
// read from a section of a theme file.
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

// Adding an entry means adding five matching parts here: the property line, the getter, the
// setter, the signal and the field. The code that moc generates calls the READ and WRITE functions
// by name, and moc refuses a NOTIFY name that is no signal of the class, so a misspelt part stops
// the build. A reused name that does exist is not caught that way: a property pointing at another
// entry's getter still builds and shows the wrong colour. As a QObject the class cannot be copied
// and is passed around by pointer.
class DesignColor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString shadow READ shadow WRITE setShadow NOTIFY shadowChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString normal READ normal WRITE setNormal NOTIFY normalChanged)
    Q_PROPERTY(QString hover READ hover WRITE setHover NOTIFY hoverChanged)
    Q_PROPERTY(QString normalInverse READ normalInverse WRITE setNormalInverse NOTIFY normalInverseChanged)
    Q_PROPERTY(QString pressed READ pressed WRITE setPressed NOTIFY pressedChanged)
    Q_PROPERTY(
        QString toolTipBackground READ toolTipBackground WRITE setToolTipBackground NOTIFY toolTipBackgroundChanged)
    Q_PROPERTY(QString toolTipText READ toolTipText WRITE setToolTipText NOTIFY toolTipTextChanged)
    Q_PROPERTY(QString arrowNormal READ arrowNormal WRITE setArrowNormal NOTIFY arrowNormalChanged)
    Q_PROPERTY(QString arrowHover READ arrowHover WRITE setArrowHover NOTIFY arrowHoverChanged)
    Q_PROPERTY(
        QString arrowNormalInverse READ arrowNormalInverse WRITE setArrowNormalInverse NOTIFY arrowNormalInverseChanged)
    Q_PROPERTY(QString arrowPressed READ arrowPressed WRITE setArrowPressed NOTIFY arrowPressedChanged)
    Q_PROPERTY(
        QString selectedBackground READ selectedBackground WRITE setSelectedBackground NOTIFY selectedBackgroundChanged)
    Q_PROPERTY(QString active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString focusRing READ focusRing WRITE setFocusRing NOTIFY focusRingChanged)
    Q_PROPERTY(QString border READ border WRITE setBorder NOTIFY borderChanged)
    Q_PROPERTY(QString iconText READ iconText WRITE setIconText NOTIFY iconTextChanged)
    Q_PROPERTY(QString buttonBlockchainText READ buttonBlockchainText WRITE setButtonBlockchainText NOTIFY
                   buttonBlockchainTextChanged)
    Q_PROPERTY(QString textHeader READ textHeader WRITE setTextHeader NOTIFY textHeaderChanged)
    Q_PROPERTY(QString activeTab READ activeTab WRITE setActiveTab NOTIFY activeTabChanged)
    Q_PROPERTY(QString inactiveTab READ inactiveTab WRITE setInactiveTab NOTIFY inactiveTabChanged)
    Q_PROPERTY(QString background READ background WRITE setBackground NOTIFY backgroundChanged)
    Q_PROPERTY(QString foreground READ foreground WRITE setForeground NOTIFY foregroundChanged)
    Q_PROPERTY(QString backgroundText READ backgroundText WRITE setBackgroundText NOTIFY backgroundTextChanged)
    Q_PROPERTY(QString foregroundText READ foregroundText WRITE setForegroundText NOTIFY foregroundTextChanged)
    Q_PROPERTY(QString buttonBorder READ buttonBorder WRITE setButtonBorder NOTIFY buttonBorderChanged)
    Q_PROPERTY(QString buttonBackground READ buttonBackground WRITE setButtonBackground NOTIFY buttonBackgroundChanged)
    Q_PROPERTY(QString buttonText READ buttonText WRITE setButtonText NOTIFY buttonTextChanged)
    Q_PROPERTY(
        QString controlBackground READ controlBackground WRITE setControlBackground NOTIFY controlBackgroundChanged)
    Q_PROPERTY(QString controlText READ controlText WRITE setControlText NOTIFY controlTextChanged)
    Q_PROPERTY(
        QString controlForeground READ controlForeground WRITE setControlForeground NOTIFY controlForegroundChanged)
    Q_PROPERTY(QString controlBorder READ controlBorder WRITE setControlBorder NOTIFY controlBorderChanged)
    Q_PROPERTY(QString tileBackground READ tileBackground WRITE setTileBackground NOTIFY tileBackgroundChanged)
    Q_PROPERTY(QString tileForeground READ tileForeground WRITE setTileForeground NOTIFY tileForegroundChanged)
    Q_PROPERTY(QString tileBorder READ tileBorder WRITE setTileBorder NOTIFY tileBorderChanged)
    Q_PROPERTY(QString tileButtonBackground READ tileButtonBackground WRITE setTileButtonBackground NOTIFY
                   tileButtonBackgroundChanged)
    Q_PROPERTY(QString tileButtonText READ tileButtonText WRITE setTileButtonText NOTIFY tileButtonTextChanged)
    Q_PROPERTY(QString tileButtonBorder READ tileButtonBorder WRITE setTileButtonBorder NOTIFY tileButtonBorderChanged)
    Q_PROPERTY(
        QString tileForegroundText READ tileForegroundText WRITE setTileForegroundText NOTIFY tileForegroundTextChanged)
    Q_PROPERTY(
        QString tileBackgroundText READ tileBackgroundText WRITE setTileBackgroundText NOTIFY tileBackgroundTextChanged)
    Q_PROPERTY(QString popupBackground READ popupBackground WRITE setPopupBackground NOTIFY popupBackgroundChanged)
    Q_PROPERTY(QString popupText READ popupText WRITE setPopupText NOTIFY popupTextChanged)
    Q_PROPERTY(QString popupButtonBackground READ popupButtonBackground WRITE setPopupButtonBackground NOTIFY
                   popupButtonBackgroundChanged)
    Q_PROPERTY(
        QString popupButtonBorder READ popupButtonBorder WRITE setPopupButtonBorder NOTIFY popupButtonBorderChanged)
    Q_PROPERTY(QString radioOn READ radioOn WRITE setRadioOn NOTIFY radioOnChanged)
    Q_PROPERTY(QString radioOff READ radioOff WRITE setRadioOff NOTIFY radioOffChanged)
    Q_PROPERTY(QString inputBackground READ inputBackground WRITE setInputBackground NOTIFY inputBackgroundChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(QString inputDisabledBackground READ inputDisabledBackground WRITE setInputDisabledBackground NOTIFY
                   inputDisabledBackgroundChanged)
    Q_PROPERTY(
        QString inputDisabledText READ inputDisabledText WRITE setInputDisabledText NOTIFY inputDisabledTextChanged)
    Q_PROPERTY(QString tileDrop READ tileDrop WRITE setTileDrop NOTIFY tileDropChanged)
    Q_PROPERTY(QString tabActive READ tabActive WRITE setTabActive NOTIFY tabActiveChanged)
    Q_PROPERTY(QString tabActiveText READ tabActiveText WRITE setTabActiveText NOTIFY tabActiveTextChanged)
    Q_PROPERTY(QString tabInactive READ tabInactive WRITE setTabInactive NOTIFY tabInactiveChanged)
    Q_PROPERTY(QString tabInactiveText READ tabInactiveText WRITE setTabInactiveText NOTIFY tabInactiveTextChanged)
    Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder NOTIFY placeholderChanged)
    Q_PROPERTY(QString activeBorder READ activeBorder WRITE setActiveBorder NOTIFY activeBorderChanged)
    Q_PROPERTY(QString divider READ divider WRITE setDivider NOTIFY dividerChanged)
    Q_PROPERTY(QString successText READ successText WRITE setSuccessText NOTIFY successTextChanged)
    Q_PROPERTY(QString failureText READ failureText WRITE setFailureText NOTIFY failureTextChanged)
    Q_PROPERTY(double transparency READ transparency WRITE setTransparency NOTIFY transparencyChanged)

public:
    // A parent, when given, deletes this object along with itself; with the default null parent
    // the caller has to manage its lifetime. The constructor is explicit, so a QJsonObject handed
    // to a function by mistake does not silently turn into a colour set.
    explicit DesignColor(const QJsonObject& section, QObject* parent = nullptr);

    // The keys of a section's "color" object, in the order they are read.
    static QStringList colorKeys();

    // The getters return a QString by value, which is cheap because Qt shares the text until one
    // copy is modified. The result is a snapshot: if text holds label() and the label is changed
    // afterwards, text keeps the old string until label() is called again. No getter checks the
    // text or turns it into a colour, so the user of the string has to cope with an empty or
    // malformed one.
    QString label() const { return m_label; }
    // The text is a plain string in every colour setter, so comparing two of them compares
    // spelling and not colour: "#fff" and "#ffffff" name the same white, yet they are unequal as
    // QString values.
    void setLabel(const QString& value);
    QString value() const { return m_value; }
    // The setters call their parameter value, which is also the name of a getter in this class.
    // Inside a setter body that keeps this name, value means the argument and hides value();
    // reaching the getter there takes this->value().
    void setValue(const QString& value);
    QString shadow() const { return m_shadow; }
    void setShadow(const QString& value);
    QString title() const { return m_title; }
    void setTitle(const QString& value);
    QString normal() const { return m_normal; }
    void setNormal(const QString& value);
    QString hover() const { return m_hover; }
    void setHover(const QString& value);
    // The inverse colour is a field of its own. The getter does not compute it from normal, so a
    // changed normal colour does not show up here unless this one is set as well.
    QString normalInverse() const { return m_normalInverse; }
    void setNormalInverse(const QString& value);
    QString pressed() const { return m_pressed; }
    void setPressed(const QString& value);
    QString toolTipBackground() const { return m_toolTipBackground; }
    void setToolTipBackground(const QString& value);
    QString toolTipText() const { return m_toolTipText; }
    void setToolTipText(const QString& value);
    // The arrow entries repeat the four states normal, hover, normalInverse and pressed with
    // separate storage. None of their getters falls back to the entry without the arrow prefix, so
    // an empty arrow colour is returned empty.
    QString arrowNormal() const { return m_arrowNormal; }
    void setArrowNormal(const QString& value);
    QString arrowHover() const { return m_arrowHover; }
    void setArrowHover(const QString& value);
    QString arrowNormalInverse() const { return m_arrowNormalInverse; }
    void setArrowNormalInverse(const QString& value);
    QString arrowPressed() const { return m_arrowPressed; }
    void setArrowPressed(const QString& value);
    QString selectedBackground() const { return m_selectedBackground; }
    void setSelectedBackground(const QString& value);
    // This is an entry separate from activeTab, tabActive and activeBorder further down, which
    // merely share the word; reading one tells nothing about the others.
    QString active() const { return m_active; }
    void setActive(const QString& value);
    // The frame around the control that has the keyboard focus.
    QString focusRing() const { return m_focusRing; }
    void setFocusRing(const QString& value);
    QString border() const { return m_border; }
    void setBorder(const QString& value);
    QString iconText() const { return m_iconText; }
    void setIconText(const QString& value);
    QString buttonBlockchainText() const { return m_buttonBlockchainText; }
    void setButtonBlockchainText(const QString& value);
    QString textHeader() const { return m_textHeader; }
    void setTextHeader(const QString& value);
    // activeTab and inactiveTab are not the same entries as tabActive and tabInactive below. Both
    // pairs have their own fields and signals, and because they share a type the compiler accepts
    // one in place of the other. Check the word order when wiring up a tab.
    QString activeTab() const { return m_activeTab; }
    void setActiveTab(const QString& value);
    QString inactiveTab() const { return m_inactiveTab; }
    void setInactiveTab(const QString& value);
    QString background() const { return m_background; }
    void setBackground(const QString& value);
    QString foreground() const { return m_foreground; }
    void setForeground(const QString& value);
    // The names ending in Text are stored apart from the names they extend: backgroundText() reads
    // m_backgroundText and background() reads m_background. A theme that changes one of the two
    // has to keep the pair legible itself, since nothing in these getters relates them.
    QString backgroundText() const { return m_backgroundText; }
    void setBackgroundText(const QString& value);
    QString foregroundText() const { return m_foregroundText; }
    void setForegroundText(const QString& value);
    QString buttonBorder() const { return m_buttonBorder; }
    void setButtonBorder(const QString& value);
    QString buttonBackground() const { return m_buttonBackground; }
    void setButtonBackground(const QString& value);
    QString buttonText() const { return m_buttonText; }
    void setButtonText(const QString& value);
    QString controlBackground() const { return m_controlBackground; }
    void setControlBackground(const QString& value);
    QString controlText() const { return m_controlText; }
    void setControlText(const QString& value);
    QString controlForeground() const { return m_controlForeground; }
    void setControlForeground(const QString& value);
    QString controlBorder() const { return m_controlBorder; }
    void setControlBorder(const QString& value);
    QString tileBackground() const { return m_tileBackground; }
    void setTileBackground(const QString& value);
    QString tileForeground() const { return m_tileForeground; }
    void setTileForeground(const QString& value);
    QString tileBorder() const { return m_tileBorder; }
    void setTileBorder(const QString& value);
    // Buttons on tiles have their own background, text and border, independent of
    // buttonBackground, buttonText and buttonBorder above. Changing the general button entries
    // leaves the values returned here as they were.
    QString tileButtonBackground() const { return m_tileButtonBackground; }
    void setTileButtonBackground(const QString& value);
    QString tileButtonText() const { return m_tileButtonText; }
    void setTileButtonText(const QString& value);
    QString tileButtonBorder() const { return m_tileButtonBorder; }
    void setTileButtonBorder(const QString& value);
    QString tileForegroundText() const { return m_tileForegroundText; }
    void setTileForegroundText(const QString& value);
    QString tileBackgroundText() const { return m_tileBackgroundText; }
    void setTileBackgroundText(const QString& value);
    QString popupBackground() const { return m_popupBackground; }
    void setPopupBackground(const QString& value);
    QString popupText() const { return m_popupText; }
    void setPopupText(const QString& value);
    // Popup buttons have a background and a border entry but, unlike the general and the tile
    // buttons, no text entry of their own in this class.
    QString popupButtonBackground() const { return m_popupButtonBackground; }
    void setPopupButtonBackground(const QString& value);
    QString popupButtonBorder() const { return m_popupButtonBorder; }
    void setPopupButtonBorder(const QString& value);
    QString radioOn() const { return m_radioOn; }
    void setRadioOn(const QString& value);
    QString radioOff() const { return m_radioOff; }
    void setRadioOff(const QString& value);
    QString inputBackground() const { return m_inputBackground; }
    void setInputBackground(const QString& value);
    QString inputText() const { return m_inputText; }
    void setInputText(const QString& value);
    // The disabled look of an input is a second pair of strings, not a faded form of
    // inputBackground and inputText. Whoever draws the input has to choose the pair by its state,
    // because these getters know nothing of a control.
    QString inputDisabledBackground() const { return m_inputDisabledBackground; }
    void setInputDisabledBackground(const QString& value);
    QString inputDisabledText() const { return m_inputDisabledText; }
    void setInputDisabledText(const QString& value);
    QString tileDrop() const { return m_tileDrop; }
    void setTileDrop(const QString& value);
    QString tabActive() const { return m_tabActive; }
    void setTabActive(const QString& value);
    QString tabActiveText() const { return m_tabActiveText; }
    void setTabActiveText(const QString& value);
    QString tabInactive() const { return m_tabInactive; }
    void setTabInactive(const QString& value);
    QString tabInactiveText() const { return m_tabInactiveText; }
    void setTabInactiveText(const QString& value);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString& value);
    QString activeBorder() const { return m_activeBorder; }
    void setActiveBorder(const QString& value);
    // The lines between a screen's panes and between the cells of a layout.
    QString divider() const { return m_divider; }
    void setDivider(const QString& value);
    // The outcome of a test the user started (a proxy's connection).
    QString successText() const { return m_successText; }
    void setSuccessText(const QString& value);
    QString failureText() const { return m_failureText; }
    void setFailureText(const QString& value);
    double transparency() const { return m_transparency; }
    // The one entry that is a number, so it is passed by value as a double and cannot be handled
    // by code that treats all entries as strings. The declaration states no range.
    void setTransparency(double value);

signals:
    // The signals are only declared, since moc writes their bodies; defining one by hand would
    // clash at link time. They carry no argument, so a receiver calls the getter to learn the new
    // value. The field therefore has to be assigned before its signal is emitted, or a directly
    // connected receiver would read the old colour.
    void labelChanged();
    void valueChanged();
    void shadowChanged();
    void titleChanged();
    void normalChanged();
    void hoverChanged();
    void normalInverseChanged();
    void pressedChanged();
    void toolTipBackgroundChanged();
    void toolTipTextChanged();
    void arrowNormalChanged();
    void arrowHoverChanged();
    void arrowNormalInverseChanged();
    void arrowPressedChanged();
    void selectedBackgroundChanged();
    void activeChanged();
    void focusRingChanged();
    void borderChanged();
    void iconTextChanged();
    void buttonBlockchainTextChanged();
    void textHeaderChanged();
    void activeTabChanged();
    void inactiveTabChanged();
    void backgroundChanged();
    void foregroundChanged();
    void backgroundTextChanged();
    void foregroundTextChanged();
    void buttonBorderChanged();
    void buttonBackgroundChanged();
    void buttonTextChanged();
    void controlBackgroundChanged();
    void controlTextChanged();
    void controlForegroundChanged();
    void controlBorderChanged();
    void tileBackgroundChanged();
    void tileForegroundChanged();
    void tileBorderChanged();
    void tileButtonBackgroundChanged();
    void tileButtonTextChanged();
    void tileButtonBorderChanged();
    void tileForegroundTextChanged();
    void tileBackgroundTextChanged();
    void popupBackgroundChanged();
    void popupTextChanged();
    void popupButtonBackgroundChanged();
    void popupButtonBorderChanged();
    void radioOnChanged();
    void radioOffChanged();
    void inputBackgroundChanged();
    void inputTextChanged();
    void inputDisabledBackgroundChanged();
    void inputDisabledTextChanged();
    void tileDropChanged();
    // Not to be confused with activeTabChanged above. A connection to the wrong one of the two
    // builds without complaint, but the listener then waits for changes of a different entry.
    void tabActiveChanged();
    void tabActiveTextChanged();
    void tabInactiveChanged();
    void tabInactiveTextChanged();
    void placeholderChanged();
    void activeBorderChanged();
    void dividerChanged();
    void successTextChanged();
    void failureTextChanged();
    void transparencyChanged();

private:
    // The string fields start out as null strings, for which isEmpty() and isNull() are both true,
    // and stay so until something is assigned. Assigning a field directly inside the class emits
    // nothing, so bindings that already read the property would keep showing the previous colour.
    QString m_label;
    QString m_value;
    QString m_shadow;
    QString m_title;
    QString m_normal;
    QString m_hover;
    QString m_normalInverse;
    QString m_pressed;
    QString m_toolTipBackground;
    QString m_toolTipText;
    QString m_arrowNormal;
    QString m_arrowHover;
    QString m_arrowNormalInverse;
    QString m_arrowPressed;
    QString m_selectedBackground;
    QString m_active;
    QString m_focusRing;
    QString m_border;
    QString m_iconText;
    QString m_buttonBlockchainText;
    QString m_textHeader;
    QString m_activeTab;
    QString m_inactiveTab;
    QString m_background;
    QString m_foreground;
    QString m_backgroundText;
    QString m_foregroundText;
    QString m_buttonBorder;
    QString m_buttonBackground;
    QString m_buttonText;
    QString m_controlBackground;
    QString m_controlText;
    QString m_controlForeground;
    QString m_controlBorder;
    QString m_tileBackground;
    QString m_tileForeground;
    QString m_tileBorder;
    QString m_tileButtonBackground;
    QString m_tileButtonText;
    QString m_tileButtonBorder;
    QString m_tileForegroundText;
    QString m_tileBackgroundText;
    QString m_popupBackground;
    QString m_popupText;
    QString m_popupButtonBackground;
    QString m_popupButtonBorder;
    QString m_radioOn;
    QString m_radioOff;
    QString m_inputBackground;
    QString m_inputText;
    QString m_inputDisabledBackground;
    QString m_inputDisabledText;
    QString m_tileDrop;
    QString m_tabActive;
    QString m_tabActiveText;
    QString m_tabInactive;
    QString m_tabInactiveText;
    QString m_placeholder;
    QString m_activeBorder;
    QString m_divider;
    QString m_successText;
    QString m_failureText;
    // Needs its initialiser because a plain double has no default value, whereas the QString
    // fields construct themselves. A reading of 0.0 can mean either that zero was set or that
    // nothing was ever assigned; the getter does not tell the two apart.
    double m_transparency = 0.0;
};
