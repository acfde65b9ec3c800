// The installed themes, read through the theme classes, against the
// legibility rules of WCAG 2.1: every text role on the background it is drawn
// on at least 4.5:1, every edge that shows a control (and every icon tint, the
// only mark of an icon button) at least 3:1 against what lies around it, in
// every colour set the pages read.
#include "contrast.h"
#include "design.h"

#include <QColor>
#include <QFile>
#include <QJsonDocument>
#include <QtTest>
#include <memory>

namespace {
// The colour sets that pages and windows read ("workspace" is read by none).
const char* const kSets[] = {"general", "allWorkspaces", "workspaceEditor", "allScreens", "screenEditor", "screen"};

using colours::contrast;

// `over` drawn at `opacity` on `under`, as the scene graph blends it.
QColor blended(const QColor& over, const QColor& under, double opacity)
{
    // Each channel is mixed by itself on its stored value: black (0) over white (1) at 0.7 gives 0
    // * 0.7 + 1 * 0.3 = 0.3. The alpha of both colours is left out, so `under` counts as opaque
    // and so does the result.
    auto mix = [opacity](double o, double u) { return o * opacity + u * (1 - opacity); };
    return QColor::fromRgbF(float(mix(over.redF(), under.redF())), float(mix(over.greenF(), under.greenF())),
                            float(mix(over.blueF(), under.blueF())));
}

// A role of the set, or a fixed colour written "#rrggbb" (the tooltip's box).
QColor colourOf(const QObject* set, const QString& role)
{
    // A fixed colour does not depend on the set, so a row that uses one is measured against the
    // same box in every set.
    if (role.startsWith(QLatin1Char('#')))
        return QColor(role);
    // A role name the set does not have reads as an empty text, which makes an invalid colour;
    // rolePairs() looks for that before it measures.
    return QColor(set->property(role.toLatin1().constData()).toString());
}
} // namespace

// One data-driven test: rolePairs_data() crosses a table of colour pairs with the themes, and
// rolePairs() loads the theme afresh for each row, so no row depends on another. A row passes only
// if its pair holds in every set of kSets.
class TestThemeContrast : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before rolePairs(). The values streamed into a row at the end must keep
    // the order and the types of the columns added here, since QFETCH finds them by column name
    // and type.
    void rolePairs_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("over");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QString>("under");
        QTest::addColumn<double>("least");

        // One rule of the table. `over` and `under` are property names of a colour set or a
        // "#rrggbb" text, as colourOf() takes them; `what` goes only into the row's name, to tell
        // where the pair is seen.
        struct Pair
        {
            const char* what;
            const char* over;
            // 1 measures the colour as it stands; less than 1 has it blended onto `under` first.
            double opacity;
            const char* under;
            // The lowest ratio that passes; the limit itself is enough.
            double least;
        };
        // Held for text of any size: the lower limit that WCAG grants to large text is not used
        // here.
        const double text = 4.5;
        const double edge = 3.0;
        // A role has a row for each ground it is drawn on, with the limit of its use there:
        // "normal" needs 4.5 on "foreground", where it writes the side menu, but 3 on
        // "background", where it tints icons. A new use of a role therefore needs its own row,
        // even when the role is listed already.
        const Pair pairs[] = {
            {"page titles and bars", "foregroundText", 1, "foreground", text},
            {"panel texts", "backgroundText", 1, "background", text},
            {"script tree header", "backgroundText", 1, "popupBackground", text},
            {"tile captions", "tileBackgroundText", 1, "tileBackground", text},
            {"caption of a closed tile", "tileBackgroundText", 0.7, "tileBackground", text},
            {"CLOSED on a tile", "tileBorder", 0.7, "tileBackground", text},
            {"group rows and tile details", "tileForegroundText", 1, "tileForeground", text},
            {"tile buttons and badges", "tileButtonText", 1, "tileButtonBackground", text},
            {"dialog texts", "popupText", 1, "popupBackground", text},
            {"dialog button and tab labels", "popupText", 1, "popupButtonBackground", text},
            {"input texts", "inputText", 1, "inputBackground", text},
            {"input placeholders", "placeholder", 1, "inputBackground", text},
            {"read-only values (public address, country)", "inputDisabledText", 1, "inputDisabledBackground", text},
            {"proxy test passed", "successText", 1, "popupBackground", text},
            {"proxy test failed", "failureText", 1, "popupBackground", text},
            {"tooltip on its white box", "toolTipText", 1, "#ffffff", text},
            {"side menu at rest", "normal", 1, "foreground", text},
            {"side menu hovered", "hover", 1, "foreground", text},
            {"side menu active entry", "pressed", 1, "foreground", text},
            {"input edge in dialogs", "controlBorder", 1, "popupBackground", edge},
            {"input edge on pages", "controlBorder", 1, "background", edge},
            {"button and tab edges", "popupButtonBorder", 1, "popupBackground", edge},
            {"check box unchecked", "radioOff", 1, "popupBackground", edge},
            {"check box and radio checked", "radioOn", 1, "popupBackground", edge},
            {"tile edges", "tileBorder", 1, "background", edge},
            {"selected tile", "activeBorder", 1, "tileBackground", edge},
            {"tile button edge on a tile", "tileButtonBorder", 1, "tileBackground", edge},
            {"tile button edge on a group row", "tileButtonBorder", 1, "tileForeground", edge},
            {"drop cell box", "buttonBorder", 1, "background", edge},
            {"bin button in a filled cell", "buttonBorder", 1, "foreground", edge},
            {"tooltip edge", "toolTipBackground", 1, "#ffffff", edge},
            {"lines between layout cells", "divider", 1, "background", edge},
            // Pane placeholders are white, as most pages are.
            {"lines between a screen's panes", "divider", 1, "#ffffff", edge},
            {"lit drop strip", "tileDrop", 1, "background", edge},
            // The lit strip is drawn over the dragged tile too.
            {"drop line over a dragged resource", "tileDrop", 1, "tileBackground", edge},
            {"drop line over a dragged group", "tileDrop", 1, "tileForeground", edge},
            {"icons on panels", "normal", 1, "background", edge},
            {"icons on tiles", "normal", 1, "tileBackground", edge},
            {"icons on tile buttons and badges", "normal", 1, "tileButtonBackground", edge},
            {"icons in dialogs", "normal", 1, "popupBackground", edge},
            {"icons in list rows", "normal", 1, "inputBackground", edge},
            {"add buttons beside titles", "normalInverse", 1, "foreground", edge},
            {"buttons on group rows", "normalInverse", 1, "tileForeground", edge},
            {"active layout button", "active", 1, "background", edge},
            {"hovered icons", "hover", 1, "background", edge},
            {"strip arrows", "arrowNormal", 1, "background", edge},
            {"list arrows in dialogs", "arrowNormalInverse", 1, "popupBackground", edge},
            // The keyboard focus frame on every surface a focused control stands on.
            {"focus ring in the side menu and bars", "focusRing", 1, "foreground", edge},
            {"focus ring on panels", "focusRing", 1, "background", edge},
            {"focus ring on tiles", "focusRing", 1, "tileBackground", edge},
            {"focus ring on group rows and tile details", "focusRing", 1, "tileForeground", edge},
            {"focus ring on tile buttons and corners", "focusRing", 1, "tileButtonBackground", edge},
            {"focus ring in dialogs", "focusRing", 1, "popupBackground", edge},
            {"focus ring on inputs and list rows", "focusRing", 1, "inputBackground", edge},
            {"focus ring on dialog buttons and tabs", "focusRing", 1, "popupButtonBackground", edge},
        };
        // Gives one row per theme and pair, named for example "dark: panel texts (backgroundText
        // on background)". `what` keeps the names apart where two rows share both roles.
        for (const char* theme : {"dark", "light", "blue"})
            for (const Pair& p : pairs)
                QTest::addRow("%s: %s (%s on %s)", theme, p.what, p.over, p.under)
                    << QString::fromLatin1(theme) << QString::fromLatin1(p.over) << p.opacity
                    << QString::fromLatin1(p.under) << p.least;
    }

    // Checks one pair of one theme in each set in turn. The QVERIFY macros return from the method,
    // so the first set that fails ends the row and later sets are not reported.
    void rolePairs()
    {
        QFETCH(QString, theme);
        QFETCH(QString, over);
        QFETCH(double, opacity);
        QFETCH(QString, under);
        QFETCH(double, least);

        // The path starts at the source folder compiled in, so the theme files of the source tree
        // are measured, whatever the working folder is. "dark" gives theme-dark.json.
        QFile file(QStringLiteral(ZARVO_SOURCE_DIR "/app/install/jsons/theme-%1.json").arg(theme));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        // Text that does not parse as JSON becomes an empty object here, without an error of its
        // own. The smart pointer frees the design also when a check below returns early.
        const std::unique_ptr<Design> design(new Design(QJsonDocument::fromJson(file.readAll()).object()));
        for (const char* setName : kSets) {
            // A name that is no property of the design, or one that holds no object, gives a null
            // pointer; the check on the next line must stay ahead of colourOf(), which
            // dereferences it.
            const QObject* set = design->property(setName).value<QObject*>();
            QVERIFY(set);
            const QColor background = colourOf(set, under);
            const QColor raw = colourOf(set, over);
            // Must come before the ratio: an invalid QColor has the channels of black, so a
            // misspelt role could otherwise pass on a light ground.
            QVERIFY2(raw.isValid() && background.isValid(), setName);
            // The ratio has to be taken from the colour that reaches the screen: black on white
            // has 21:1, but at 0.7 it is drawn as a grey with about 8.5:1.
            const QColor drawn = opacity < 1 ? blended(raw, background, opacity) : raw;
            const double ratio = contrast(drawn, background);
            // The message names the colour before blending, so for a row with opacity below 1 the
            // printed ratio does not follow from the two printed colours alone. The ratio is
            // rounded for print but not for the check: 4.496 shows as 4.50 and still fails a limit
            // of 4.5.
            QVERIFY2(ratio >= least,
                     qPrintable(QStringLiteral("%1: %2 %3 on %4 %5 is %6:1, needs %7:1")
                                    .arg(QLatin1String(setName), over, raw.name(), under, background.name(),
                                         QString::number(ratio, 'f', 2), QString::number(least))));
        }
    }
};

QTEST_MAIN(TestThemeContrast)
#include "tst_themecontrast.moc"
