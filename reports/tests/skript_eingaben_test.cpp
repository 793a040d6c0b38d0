// The input and selection functions of template scripts, called through their registry entries; the
// test answerer fills in and closes each dialog.

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include "core/util/registry.h"
#include "formula/functions/datetimeutil.h"
#include "formula/parsererrors.h"
#include "reports/explorer/zeichensatzwahl.h"
#include "reports/skript/eingabedialoge.h"
#include "reports/skript/skriptfunktionen.h"
#include "reports/tests/scopedanswerer.h"
#include "ui/tests/screenshottesting.h"

namespace skripteingabentest {

using namespace reports::skript;
using formula::Variant;

// What a test sees of one script function call: rufen fills it, and the tests compare both halves.
// Functions such as ReadDateTime return a flag in wert and deliver their real results through the
// written-back arguments.
struct Ergebnis
{
    Variant wert;
    std::vector<Variant> argumente; // after the call: var parameters written back
};

// Looks the function up by its registered name and runs its body in a run of its own. The argument
// list is taken by value, so the caller's vector keeps its old values and can be reused for a
// second call; changes show up only in Ergebnis::argumente.
Ergebnis rufen(const char *name, std::vector<Variant> argumente)
{
    const Funktion *f = FunktionSuchen(QString::fromLatin1(name));
    EXPECT_NE(f, nullptr) << name;
    // The run lives only as long as this call. A result that refers to something held by the run
    // can't be followed up through rufen, which is why the list handle test builds its own Lauf.
    Lauf lauf;
    Aufruf a(lauf, argumente);
    Ergebnis e;
    e.wert = f->koerper(a);
    // Copied only after the body has run; an earlier copy would hold the values from before the
    // call.
    e.argumente = argumente;
    return e;
}

// Answers every dialog of type D with what antwort does to it; counts the dialogs shown.
template <typename D> struct Antwort
{
    int gezeigt = 0;
    // Captions in the order the dialogs appeared. Comparing this with a one-element list checks
    // the caption and also that exactly one dialog opened.
    QStringList titel;
    // Declared after the counter and the captions, so it is constructed after them and destroyed
    // before them; its callback writes to both.
    reportstest::ScopedAnswerer answerer;
    // The callback returns the dialog result to close with, or an empty QVariant when it has
    // already closed the dialog itself, for example by clicking a button. The lambda holds this,
    // so the object has to stay where it was created.
    explicit Antwort(std::function<QVariant(D &)> antwort)
        : answerer([this, antwort](const ui::ModalRequest &r) -> QVariant {
              ++gezeigt;
              titel << r.caption;
              // A dialog of another type gives null here. The test then fails with the caption in
              // its message, and the dialog is answered with Rejected instead of being passed to
              // antwort.
              auto *d = qobject_cast<D *>(r.dialog);
              EXPECT_NE(d, nullptr) << r.caption.toStdString();
              return d ? antwort(*d) : QVariant(int(QDialog::Rejected));
          })
    {
    }
};

// Gives each test its own settings folder. GoogleTest builds a new fixture per test, so values
// stored by one test are not there in the next, while several calls within one test share them.
class SkriptEingaben : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QSettings::setPath has no effect on QSettings objects that already exist, so it has to
        // run before the test body opens any dialog that stores something.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           m_dir.filePath(QStringLiteral("user")));
    }
    // The folder is deleted with this member, which is after the test body has finished.
    QTemporaryDir m_dir;
};

// Pins the splitting rules the selection functions share. Blanks around later items are dropped,
// and the list ends at the first item that is empty after trimming: "a,,b" and "a, ,b" both give
// just "a", and ",a" gives nothing.
TEST_F(SkriptEingaben, OptionListsSplitLikeTheTokenFunctions)
{
    const struct
    {
        const char *liste;
        char trenner;
        // Decides only about the first item: " rot,grün" keeps " rot" when false and gives "rot"
        // when true. Later items are trimmed either way.
        bool alleTrimmen;
        QStringList erwartet;
    } faelle[] = {
        {"rot, grün,blau", ',', false, {"rot", "grün", "blau"}},
        {" rot,grün", ',', false, {" rot", "grün"}},
        {" rot,grün", ',', true, {"rot", "grün"}},
        {"a;b ; c", ';', false, {"a", "b", "c"}},
        {"a,,b", ',', false, {"a"}},
        {"a, ,b", ',', false, {"a"}},
        {"", ',', false, {}},
        {",a", ',', false, {}},
        {"eins|zwei", '|', false, {"eins", "zwei"}},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(OptionenTeilen(QString::fromUtf8(f.liste), QLatin1Char(f.trenner), f.alleTrimmen),
                  f.erwartet)
            << f.liste;
}

// Tells apart the ways of leaving the dialog: OK and Enter return the typed text, the cancel
// button returns the word "Exit", and closing the window returns the default that was passed in.
TEST_F(SkriptEingaben, StringInputReturnsTextExitOrDefault)
{
    const struct
    {
        const char *fall;
        std::function<QVariant(TfrmTexteingabe &)> antwort;
        QString erwartet;
    } faelle[] = {
        {"OK",
         [](TfrmTexteingabe &d) {
             d.Eingabe()->setText(QStringLiteral("neu"));
             return QVariant(int(QDialog::Accepted));
         },
         QStringLiteral("neu")},
        {"Enter",
         [](TfrmTexteingabe &d) {
             d.Eingabe()->setText(QStringLiteral("mit Enter"));
             d.show(); // the default button answers only while visible
             // Sent straight to the input field. The field leaves Return to the dialog, which then
             // presses its default button; the dialog closes that way, so the answer below is
             // empty.
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(d.Eingabe(), &enter);
             return QVariant();
         },
         QStringLiteral("mit Enter")},
        {"Abbrechen",
         [](TfrmTexteingabe &d) {
             d.Eingabe()->setText(QStringLiteral("verworfen"));
             // The button has to be clicked for real: a plain Rejected stands for the closed
             // window and would give the default instead of "Exit".
             d.Abbrechen()->click();
             return QVariant();
         },
         QStringLiteral("Exit")},
        {"Fenster geschlossen",
         [](TfrmTexteingabe &d) {
             d.Eingabe()->setText(QStringLiteral("verworfen"));
             // The typed text is lost here, and the result is the default, not "verworfen".
             return QVariant(int(QDialog::Rejected));
         },
         QStringLiteral("Vorgabe")},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.fall);
        // Wraps the handler of the case with the checks common to all cases. They come first
        // because the handler overwrites the preset text.
        Antwort<TfrmTexteingabe> antwort([&](TfrmTexteingabe &d) {
            EXPECT_EQ(d.Eingabe()->text(), QStringLiteral("Vorgabe"));
            EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
            return f.antwort(d);
        });
        const auto e = rufen("StringInput", {Variant("Ihr Name:"), Variant("Vorgabe")});
        EXPECT_EQ(e.wert.toString(), f.erwartet);
        EXPECT_EQ(antwort.titel, QStringList{QStringLiteral("Texteingabe")});
    }
}

// The editor works with \n alone, while the script text uses \r\n. Both directions are checked:
// "alt\r\nzweite" appears as two lines, and the result has a break after its last line too.
TEST_F(SkriptEingaben, EditPlainTextEndsEveryLineWithABreak)
{
    {
        // Each answerer sits in its own block, so it is gone before the next one is set up.
        Antwort<TfrmTextEditor> antwort([](TfrmTextEditor &d) {
            EXPECT_EQ(d.Editor()->toPlainText(), QStringLiteral("alt\nzweite"));
            d.Editor()->setPlainText(QStringLiteral("Zeile 1\nZeile 2"));
            return QVariant(int(QDialog::Accepted));
        });
        EXPECT_EQ(rufen("EditPlainText", {Variant("alt\r\nzweite")}).wert.toString(),
                  QStringLiteral("Zeile 1\r\nZeile 2\r\n"));
        EXPECT_EQ(antwort.titel, QStringList{QStringLiteral("Editor")});
    }
    {
        // A closing line break adds no empty line; an emptied editor gives an empty text.
        const struct
        {
            // In "a\n\n" the last break only closes the empty second line, so two breaks go in and
            // two come out, not three.
            const char *eingabe;
            const char *erwartet;
        } faelle[] = {{"a\n", "a\r\n"}, {"a\n\n", "a\r\n\r\n"}, {"", ""}};
        for (const auto &f : faelle) {
            Antwort<TfrmTextEditor> antwort([&](TfrmTextEditor &d) {
                d.Editor()->setPlainText(QString::fromUtf8(f.eingabe));
                return QVariant(int(QDialog::Accepted));
            });
            EXPECT_EQ(rufen("EditPlainText", {Variant("alt")}).wert.toString(),
                      QString::fromUtf8(f.erwartet));
        }
    }
    Antwort<TfrmTextEditor> abbruch([](TfrmTextEditor &) { return QVariant(int(QDialog::Rejected)); });
    // Cancelling gives an empty text, not the text passed in, so a script can't tell it from an
    // emptied editor.
    EXPECT_EQ(rufen("EditPlainText", {Variant("alt")}).wert.toString(), QString());
}

// The result is the text in the combo box at the moment of closing, whether the dialog was
// accepted or rejected. The list only offers suggestions.
TEST_F(SkriptEingaben, SelectFromListReturnsTheFieldHoweverClosed)
{
    QStringList angeboten;
    QString start;
    // Records what the dialog offers before a handler changes it. It clears angeboten first
    // because the three blocks share that list.
    const auto ablesen = [&](TfrmListenAuswahl &d) {
        angeboten.clear();
        for (int i = 0; i < d.Liste()->count(); ++i)
            angeboten << d.Liste()->itemText(i);
        start = d.Liste()->currentText();
        EXPECT_TRUE(d.Prompt()->font().bold());
        EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
    };
    {
        Antwort<TfrmListenAuswahl> a([&](TfrmListenAuswahl &d) {
            ablesen(d);
            return QVariant(int(QDialog::Accepted));
        });
        // With an empty default the first item is preselected, so accepting without a choice
        // returns "rot".
        EXPECT_EQ(rufen("SelectFromList", {Variant("Farbe"), Variant("rot, grün,blau"), Variant("")})
                      .wert.toString(),
                  QStringLiteral("rot"));
        EXPECT_EQ(angeboten, (QStringList{"rot", "grün", "blau"}));
        EXPECT_EQ(a.titel, QStringList{QStringLiteral("Auswahl")});
    }
    {
        // Typed text counts, and closing the window returns the field too.
        Antwort<TfrmListenAuswahl> a([&](TfrmListenAuswahl &d) {
            ablesen(d);
            // "lila" is not among the items; it comes back although the dialog is rejected.
            d.Liste()->setEditText(QStringLiteral("lila"));
            return QVariant(int(QDialog::Rejected));
        });
        EXPECT_EQ(rufen("SelectFromList", {Variant("Farbe"), Variant(" rot,grün"), Variant("grün")})
                      .wert.toString(),
                  QStringLiteral("lila"));
        EXPECT_EQ(angeboten, (QStringList{" rot", "grün"}));
        // The default selects the matching item, here the second one, instead of the first.
        EXPECT_EQ(start, QStringLiteral("grün"));
    }
    {
        Antwort<TfrmListenAuswahl> a([&](TfrmListenAuswahl &d) {
            ablesen(d);
            d.Liste()->setCurrentIndex(1);
            return QVariant(int(QDialog::Accepted));
        });
        // The Ex form takes the separator as a fourth argument, after the default.
        EXPECT_EQ(
            rufen("SelectFromListEx", {Variant("Farbe"), Variant("rot;grün"), Variant(""), Variant(";")})
                .wert.toString(),
            QStringLiteral("grün"));
        EXPECT_EQ(angeboten, (QStringList{"rot", "grün"}));
    }
}

// A short prompt leaves the window at its width of 300; 200 wide letters push it beyond that, and
// the combo box grows along, keeping 30 pixels less than the window.
TEST_F(SkriptEingaben, ALongPromptWidensTheListSelection)
{
    const QString lang(200, QLatin1Char('W'));
    TfrmListenAuswahl kurz(QStringLiteral("Farbe"), {QStringLiteral("rot")}, QString());
    TfrmListenAuswahl breit(lang, {QStringLiteral("rot")}, QString());
    EXPECT_EQ(kurz.width(), 300);
    EXPECT_GT(breit.width(), 300);
    EXPECT_EQ(breit.Liste()->width(), breit.width() - 30);
}

// Long texts have to widen the windows, while many items must not make them taller than the screen
// allows.
TEST_F(SkriptEingaben, SelectionsMakeRoomForLongItems)
{
    const QString lang = QStringLiteral("Gespräch mit Klassenleitung, Fachlehrkraft und Schulsozialarbeit");
    // The width rule has to hold for both values of the flag, since SelectString and SelectOption
    // share this dialog class.
    for (bool skaliert : {true, false}) {
        TfrmOptionsAuswahl d(QStringLiteral("Form"), {QStringLiteral("kurz"), lang}, skaliert);
        // A lower bound: the text width in the dialog's own font plus 45 pixels for what surrounds
        // it. The exact width depends on the font of the machine.
        EXPECT_GE(d.width(), QFontMetrics(d.font()).horizontalAdvance(lang) + 45);
    }
    TfrmOptionsAuswahl schmal(QStringLiteral("Form"), {QStringLiteral("a")}, false);
    // A one-letter item falls back to the smallest width, 245.
    EXPECT_EQ(schmal.width(), 245);
    QStringList viele;
    for (int i = 0; i < 400; ++i)
        viele << QStringLiteral("Eintrag %1").arg(i);
    TfrmMehrfachAuswahl mehrfach(QStringLiteral("Was?"), viele);
    // 400 items would need far more than one screen, so the height is capped at 80 percent of the
    // available area. On a screen with 1000 usable pixels that is 800.
    EXPECT_LE(mehrfach.height(), int(mehrfach.screen()->availableGeometry().height() * 0.8));
    TfrmMehrfachAuswahl breit(lang, {QStringLiteral("a")});
    // Here the prompt is the long text, not an item, and the margin is 55 pixels.
    EXPECT_GE(breit.width(), QFontMetrics(breit.font()).horizontalAdvance(lang) + 55);
}

// StringInput, PickDatum and WaehleDatumStr open over the window of their owner; SelectFromList,
// SelectOption and ReadDateTime open in the middle of the screen, although they get the same
// owner.
TEST_F(SkriptEingaben, DialogsOpenCentredWhereTheyBelong)
{
    QWidget fenster;
    fenster.setGeometry(40, 30, 900, 700);
    fenster.show();
    // A child widget, not the window itself, so the dialogs have to find the top-level window
    // around it to be centred correctly.
    QWidget *owner = new QWidget(&fenster);
    const QPoint fensterMitte = fenster.frameGeometry().center();
    const QPoint bildschirmMitte = fenster.screen()->availableGeometry().center();
    QPoint mitte;
    // The position is read while the dialog is open; after the call returns there is no dialog
    // left to ask. mitte is overwritten by each call, so it is checked right after it.
    reportstest::ScopedAnswerer a([&](const ui::ModalRequest &r) {
        mitte = r.dialog->frameGeometry().center();
        return QVariant(int(QDialog::Rejected));
    });
    // Allows for rounding when sizes are odd: the horizontal and vertical offsets together may be
    // 2 pixels, so (1,1) passes and (2,1) does not.
    const auto nah = [](QPoint a, QPoint b) { return (a - b).manhattanLength() <= 2; };
    StringInputDialog(owner, QStringLiteral("Name:"), QString());
    EXPECT_TRUE(nah(mitte, fensterMitte));
    PickDatumDialog(owner, QStringLiteral("Datum"), QString());
    EXPECT_TRUE(nah(mitte, fensterMitte));
    WaehleDatumStrDialog(owner, QStringLiteral("Datum"), false);
    EXPECT_TRUE(nah(mitte, fensterMitte));
    SelectFromListDialog(owner, QStringLiteral("Farbe"), QStringLiteral("rot,blau"), QString(),
                         QLatin1Char(','));
    EXPECT_TRUE(nah(mitte, bildschirmMitte));
    SelectOptionDialog(owner, QStringLiteral("Farbe"), QStringLiteral("rot,blau"), QLatin1Char(','));
    EXPECT_TRUE(nah(mitte, bildschirmMitte));
    QDate d;
    QTime b, e;
    ReadDateTimeDialog(owner, QStringLiteral("Wann?"), true, d, b, e);
    EXPECT_TRUE(nah(mitte, bildschirmMitte));
}

// Both functions show the same radio buttons but treat closing differently: SelectString returns
// the checked text even after Rejected, SelectOption returns the position counted from 0, or -1
// after Rejected.
TEST_F(SkriptEingaben, SelectStringAndSelectOption)
{
    QStringList knoepfe;
    // Builds the handler for one case. The returned lambda outlives this call, so it copies i and
    // ergebnis; knoepfe is taken by reference because the test reads it afterwards.
    const auto waehle = [&](int i, int ergebnis) {
        return [&knoepfe, i, ergebnis](TfrmOptionsAuswahl &d) {
            knoepfe.clear();
            for (QRadioButton *k : d.Knoepfe())
                knoepfe << k->text();
            // The first button is preselected, so accepting at once is a valid choice.
            EXPECT_TRUE(d.Knoepfe().first()->isChecked());
            EXPECT_EQ(d.Gruppe()->title(), QStringLiteral("Welche Farbe?"));
            EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
            d.Knoepfe()[i]->setChecked(true);
            return QVariant(ergebnis);
        };
    };
    const struct
    {
        const char *funktion;
        const char *liste;
        const char *trenner; // null: the function has none
        int knopf;
        int ergebnis;
        QStringList erwarteteKnoepfe;
        // A Variant rather than a string, because the type of the result is part of what is
        // checked.
        Variant erwartet;
    } faelle[] = {
        {"SelectString",
         " rot, grün ,blau",
         nullptr,
         1,
         QDialog::Accepted,
         {"rot", "grün", "blau"},
         Variant("grün")},
        {"SelectString", "rot,grün", nullptr, 1, QDialog::Rejected, {"rot", "grün"}, Variant("grün")},
        {"SelectStringEx", "rot|grün", "|", 0, QDialog::Accepted, {"rot", "grün"}, Variant("rot")},
        {"SelectOption",
         "rot;grün;blau",
         ";",
         2,
         QDialog::Accepted,
         {"rot", "grün", "blau"},
         Variant(qint32(2))},
        {"SelectOption",
         "rot;grün;blau",
         ";",
         2,
         QDialog::Rejected,
         {"rot", "grün", "blau"},
         Variant(qint32(-1))},
        {"SelectOption", " rot; grün", ";", 0, QDialog::Accepted, {" rot", "grün"}, Variant(qint32(0))},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(std::string(f.funktion) + " " + f.liste);
        Antwort<TfrmOptionsAuswahl> a(waehle(f.knopf, f.ergebnis));
        std::vector<Variant> arg{Variant("Welche Farbe?"), Variant(f.liste)};
        // Functions without a separator parameter must get two arguments, not an empty third one.
        if (f.trenner)
            arg.emplace_back(f.trenner);
        const auto e = rufen(f.funktion, arg);
        // Compared on its own, since the integer 2 and the text "2" look the same after toString.
        EXPECT_EQ(e.wert.type(), f.erwartet.type());
        EXPECT_EQ(e.wert.toString(), f.erwartet.toString());
        EXPECT_EQ(knoepfe, f.erwarteteKnoepfe);
        EXPECT_EQ(a.titel, QStringList{QStringLiteral("Auswahl")});
    }
}

// With nothing to choose from, the functions return at once: the default for the list selection,
// an empty text for SelectString, -1 for SelectOption and "-" for the multiple selection. The list
// ";rot" counts as empty too, because splitting stops at its empty first item.
TEST_F(SkriptEingaben, EmptyOptionListsOpenNoDialog)
{
    int gezeigt = 0;
    // Takes dialogs of any type, so even an unexpected one is counted and closed instead of
    // waiting for input.
    reportstest::ScopedAnswerer answerer([&](const ui::ModalRequest &) {
        ++gezeigt;
        return QVariant(int(QDialog::Accepted));
    });
    const struct
    {
        const char *funktion;
        std::vector<Variant> arg;
        Variant erwartet;
    } faelle[] = {
        {"SelectFromList", {Variant("Farbe"), Variant(""), Variant("Vorgabe")}, Variant("Vorgabe")},
        {"SelectFromListEx",
         {Variant("Farbe"), Variant(";rot"), Variant("Vorgabe"), Variant(";")},
         Variant("Vorgabe")},
        {"SelectString", {Variant("Farbe"), Variant("")}, Variant("")},
        {"SelectStringEx", {Variant("Farbe"), Variant(""), Variant(";")}, Variant("")},
        {"SelectOption", {Variant("Farbe"), Variant(""), Variant(";")}, Variant(qint32(-1))},
        {"MehrFachAuswahlEx", {Variant("Farbe"), Variant(""), Variant(";")}, Variant("-")},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.funktion);
        const auto e = rufen(f.funktion, f.arg);
        EXPECT_EQ(e.wert.type(), f.erwartet.type());
        EXPECT_EQ(e.wert.toString(), f.erwartet.toString());
    }
    // Called directly because the registry entry turns the result into positions; only here is the
    // placeholder line visible.
    EXPECT_EQ(MehrFachAuswahlDialog(nullptr, QStringLiteral("Farbe"), QString(), QLatin1Char(';')),
              QStringList{QStringLiteral("Nichts gewählt")});
    EXPECT_EQ(gezeigt, 0);
}

// The same selection is read in two forms: as the texts of the checked lines and as a position
// string. Checking items 0 and 2 gives "Lesen", "Rechnen" and "-0-2-". Nothing checked gives "-",
// whereas cancelling gives an empty string, so the two can be told apart.
TEST_F(SkriptEingaben, MehrFachAuswahlReturnsLinesAndPositions)
{
    // Copies the positions into the handler, since the returned lambda is used after this call has
    // ended.
    const auto mark = [](std::vector<int> positionen, int ergebnis) {
        return [positionen, ergebnis](TfrmMehrfachAuswahl &d) {
            EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
            for (int i : positionen)
                d.Liste()->item(i)->setCheckState(Qt::Checked);
            return QVariant(ergebnis);
        };
    };
    // The blank before "Schreiben" is there on purpose for the check: the returned line has to
    // come without it.
    const QString liste = QStringLiteral("Lesen; Schreiben;Rechnen");
    const struct
    {
        std::vector<int> positionen;
        int ergebnis;
        QStringList zeilen;
        QString positionsText;
    } faelle[] = {
        {{0, 2}, QDialog::Accepted, {"Lesen", "Rechnen"}, "-0-2-"},
        {{1}, QDialog::Accepted, {"Schreiben"}, "-1-"},
        {{}, QDialog::Accepted, {"Nichts gewählt"}, "-"},
        {{0}, QDialog::Rejected, {"ABGebrochen"}, ""},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.positionsText.toStdString());
        {
            Antwort<TfrmMehrfachAuswahl> a(mark(f.positionen, f.ergebnis));
            EXPECT_EQ(MehrFachAuswahlDialog(nullptr, QStringLiteral("Was?"), liste, QLatin1Char(';')),
                      f.zeilen);
            EXPECT_EQ(a.titel, QStringList{QStringLiteral("Mehrfachauswahl")});
        }
        // The dialog is shown a second time for the registry entry, as a new object with no marks
        // left from the first, so it needs its own answer.
        Antwort<TfrmMehrfachAuswahl> a(mark(f.positionen, f.ergebnis));
        EXPECT_EQ(rufen("MehrFachAuswahlEx", {Variant("Was?"), Variant(liste), Variant(";")}).wert.toString(),
                  f.positionsText);
    }
}

TEST_F(SkriptEingaben, MehrFachAuswahlContextMenuChecksAll)
{
    TfrmMehrfachAuswahl d(QStringLiteral("Was?"),
                          {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // With the policy ActionsContextMenu, Qt builds the context menu from the widget's own
    // actions, so the order in this list is the order in the menu.
    const QList<QAction *> aktionen = d.Liste()->actions();
    // ASSERT rather than EXPECT: the next lines index into the list and must not run if it is
    // shorter.
    ASSERT_EQ(aktionen.size(), 2);
    EXPECT_EQ(aktionen[0]->text(), QStringLiteral("Alle Aktivieren"));
    EXPECT_EQ(aktionen[1]->text(), QStringLiteral("Alle deAktivieren"));
    EXPECT_EQ(d.Liste()->contextMenuPolicy(), Qt::ActionsContextMenu);
    aktionen[0]->trigger();
    // Markiert returns the positions of the checked items, not their texts.
    EXPECT_EQ(d.Markiert(), (QList<int>{0, 1, 2}));
    aktionen[1]->trigger();
    EXPECT_TRUE(d.Markiert().isEmpty());
}

// MehrFachAuswahl returns an integer that stands for a list kept by the run. Another call in the
// same run can read the list through it; a different run can't.
TEST_F(SkriptEingaben, MehrFachAuswahlHandsTheListToTheRun)
{
    Antwort<TfrmMehrfachAuswahl> a([](TfrmMehrfachAuswahl &d) {
        d.Liste()->item(1)->setCheckState(Qt::Checked);
        d.Liste()->item(2)->setCheckState(Qt::Checked);
        return QVariant(int(QDialog::Accepted));
    });
    // Declared outside the block so that the number survives the run it belongs to and can be
    // tried in another one.
    std::vector<Variant> handle;
    {
        // rufen won't do here: its run would end before the list could be read.
        Lauf lauf;
        std::vector<Variant> arg{Variant("Was?"), Variant("a, b ,c"), Variant(",")};
        Aufruf aufruf(lauf, arg);
        const Variant ergebnis = FunktionSuchen(QStringLiteral("MehrFachAuswahl"))->koerper(aufruf);
        EXPECT_EQ(ergebnis.type(), formula::VarType::Integer);
        handle = {ergebnis};
        // A second call on the same run, with the number as its argument, the way a script would
        // pass the list on.
        Aufruf lesen(lauf, handle);
        EXPECT_EQ(lesen.liste(0), (QStringList{"b", "c"}));
    }
    // The run has ended: the list is gone.
    Lauf andererLauf;
    Aufruf spaeter(andererLauf, handle);
    // The old number is not silently taken for an empty list: the access throws.
    EXPECT_THROW(spaeter.liste(0), formula::Exception);
}

// The second argument sets the starting date in the form dd.MM.yyyy. An empty or unreadable text
// starts at today. Rejected returns an empty text even when a valid date was passed in.
TEST_F(SkriptEingaben, PickDatumStartsAtTheGivenDate)
{
    const QDate heute = QDate::currentDate();
    const struct
    {
        const char *datum;
        QDate start;
        int ergebnis;
        QString erwartet;
    } faelle[] = {
        {"24.12.2026", QDate(2026, 12, 24), QDialog::Accepted, "24.12.2026"},
        {"", heute, QDialog::Accepted, heute.toString(QStringLiteral("dd.MM.yyyy"))},
        {"kein Datum", heute, QDialog::Accepted, heute.toString(QStringLiteral("dd.MM.yyyy"))},
        {"01.02.2027", QDate(2027, 2, 1), QDialog::Rejected, ""},
    };
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.datum);
        Antwort<TfrmKalender> a([&](TfrmKalender &d) {
            EXPECT_EQ(d.Kalender()->selectedDate(), f.start);
            EXPECT_EQ(d.Kalender()->firstDayOfWeek(), Qt::Monday);
            EXPECT_EQ(d.Kalender()->weekdayTextFormat(Qt::Saturday).foreground().color(), QColor(Qt::red));
            EXPECT_EQ(d.Kalender()->weekdayTextFormat(Qt::Sunday).foreground().color(), QColor(Qt::red));
            return QVariant(f.ergebnis);
        });
        EXPECT_EQ(rufen("PickDatum", {Variant("Sprechtag"), Variant(f.datum)}).wert.toString(), f.erwartet);
        // The first argument is used as the window caption itself, unlike the selection dialogs
        // with their fixed caption.
        EXPECT_EQ(a.titel, QStringList{QStringLiteral("Sprechtag")});
    }
    // The cases above accept the preset date; this one changes it, so the result must come from
    // the calendar and not from the argument.
    Antwort<TfrmKalender> a([](TfrmKalender &d) {
        d.Kalender()->setSelectedDate(QDate(2027, 3, 5));
        return QVariant(int(QDialog::Accepted));
    });
    EXPECT_EQ(rufen("PickDatum", {Variant("Datum"), Variant("")}).wert.toString(),
              QStringLiteral("05.03.2027"));
}

// Date and time are var parameters at positions 1 and 2; the return value tells whether they were
// written.
TEST_F(SkriptEingaben, WaehleDatumUndZeitWritesBackOnlyAfterOk)
{
    // Old values that differ from both today and the dates entered below, so an unwanted write
    // can't go unnoticed.
    const Variant altDatum = Variant::fromDate(formula::dt::encodeDate(2000, 1, 1));
    const Variant altZeit = Variant::fromDate(formula::dt::encodeTime(7, 0, 0, 0));
    {
        Antwort<TfrmDatumWaehlen> a([](TfrmDatumWaehlen &d) {
            EXPECT_EQ(d.Datum()->date(), QDate::currentDate());
            EXPECT_NE(d.Zeit(), nullptr);
            d.Datum()->setDate(QDate(2027, 2, 3));
            d.Zeit()->setTime(QTime(17, 30));
            return QVariant(int(QDialog::Accepted));
        });
        const auto e = rufen("WaehleDatumUndZeit", {Variant("Wann?"), altDatum, altZeit});
        EXPECT_TRUE(e.wert.toBool());
        EXPECT_DOUBLE_EQ(e.argumente[1].toDouble(), formula::dt::encodeDate(2027, 2, 3));
        EXPECT_DOUBLE_EQ(e.argumente[2].toDouble(), formula::dt::encodeTime(17, 30, 0, 0));
        EXPECT_EQ(a.titel, QStringList{QStringLiteral("Datum wählen")});
    }
    Antwort<TfrmDatumWaehlen> a([](TfrmDatumWaehlen &d) {
        // The field is changed before rejecting; without that, the test couldn't show that the
        // entry is thrown away.
        d.Datum()->setDate(QDate(2027, 2, 3));
        return QVariant(int(QDialog::Rejected));
    });
    const auto e = rufen("WaehleDatumUndZeit", {Variant("Wann?"), altDatum, altZeit});
    EXPECT_FALSE(e.wert.toBool());
    EXPECT_DOUBLE_EQ(e.argumente[1].toDouble(), altDatum.toDouble());
    EXPECT_DOUBLE_EQ(e.argumente[2].toDouble(), altZeit.toDouble());
}

// The flag chooses between the long form with weekday and month name and the short form. Unlike
// PickDatum, this function returns the date in the field even after Rejected.
TEST_F(SkriptEingaben, WaehleDatumStrInBothFormats)
{
    const struct
    {
        bool lang;
        int ergebnis;
        QString erwartet;
    } faelle[] = {
        {true, QDialog::Accepted, "Mittwoch, 3. Februar 2027"},
        {false, QDialog::Accepted, "03.02.2027"},
        {false, QDialog::Rejected, "03.02.2027"},
    };
    for (const auto &f : faelle) {
        Antwort<TfrmDatumWaehlen> a([&](TfrmDatumWaehlen &d) {
            // This function uses the dialog without a time field, so Zeit() is null and must be
            // checked before use.
            EXPECT_EQ(d.Zeit(), nullptr);
            d.Datum()->setDate(QDate(2027, 2, 3));
            return QVariant(f.ergebnis);
        });
        EXPECT_EQ(rufen("WaehleDatumStr", {Variant("Datum des Sprechtags"), Variant(f.lang)}).wert.toString(),
                  f.erwartet);
    }
}

// Four calls in a row that depend on each other: each one finds what the earlier ones stored. The
// two boxes decide what the next call restores, not what is stored.
TEST_F(SkriptEingaben, ReadDateTimeRemembersWhatTheBoxesAsk)
{
    // The prompt, then date, start and end as var parameters, and last whether the end time is
    // shown. It stays const, so each call starts from the same old values.
    const std::vector<Variant> alt{Variant("Sprechtag"), Variant::fromDate(1.0), Variant::fromDate(0.25),
                                   Variant::fromDate(0.5), Variant(false)};
    // First call: nothing stored; the end time is hidden but still stored.
    {
        Antwort<TfrmDatumUhrzeit> a([](TfrmDatumUhrzeit &d) {
            EXPECT_EQ(d.Datum()->date(), QDate::currentDate());
            EXPECT_EQ(d.Beginn()->time(), QTime(8, 0));
            EXPECT_EQ(d.Ende()->time(), QTime(18, 0));
            EXPECT_FALSE(d.DatumMerken()->isChecked());
            EXPECT_FALSE(d.UhrzeitMerken()->isChecked());
            // isHidden asks about the field itself; isVisible would also be false as long as the
            // dialog around it is not shown.
            EXPECT_TRUE(d.Ende()->isHidden());
            QStringList gruppen;
            for (const QGroupBox *g : d.findChildren<QGroupBox *>())
                gruppen << g->title();
            EXPECT_TRUE(gruppen.contains(QStringLiteral("Beim nächsten Aufruf wiederhersTellen:")))
                << gruppen.join(u'|').toStdString();
            d.Datum()->setDate(QDate(2027, 3, 4));
            d.Beginn()->setTime(QTime(14, 0));
            d.Ende()->setTime(QTime(19, 15));
            // Only the times box is checked. The date is stored all the same, but the second call
            // must start at today again.
            d.UhrzeitMerken()->setChecked(true);
            return QVariant(int(QDialog::Accepted));
        });
        const auto e = rufen("ReadDateTime", alt);
        EXPECT_TRUE(e.wert.toBool());
        EXPECT_DOUBLE_EQ(e.argumente[1].toDouble(), formula::dt::encodeDate(2027, 3, 4));
        EXPECT_DOUBLE_EQ(e.argumente[2].toDouble(), formula::dt::encodeTime(14, 0, 0, 0));
        // The end time is written back although its field was hidden.
        EXPECT_DOUBLE_EQ(e.argumente[3].toDouble(), formula::dt::encodeTime(19, 15, 0, 0));
        EXPECT_EQ(a.titel, QStringList{QStringLiteral("Datum & Uhrzeit")});
    }
    // The store holds all five values below the application's key, names matched without regard to case.
    EXPECT_EQ(util::RegReadString(util::RegRoot::CurrentUser,
                                  QStringLiteral("SOFTWARE\\Tessil-Kelv 3\\reporting_neu\\DATUMLESEN"),
                                  QStringLiteral("ende")),
              QStringLiteral("19:15:00"));
    EXPECT_EQ(
        util::RegReadString(util::RegRoot::CurrentUser, DatumLesenSchluessel(), QStringLiteral("Datum")),
        QStringLiteral("2027-03-04"));
    // Second call: only the times come back; Abort changes neither the variables nor the store.
    {
        Antwort<TfrmDatumUhrzeit> a([](TfrmDatumUhrzeit &d) {
            EXPECT_EQ(d.Datum()->date(), QDate::currentDate());
            EXPECT_EQ(d.Beginn()->time(), QTime(14, 0));
            EXPECT_EQ(d.Ende()->time(), QTime(19, 15));
            EXPECT_TRUE(d.UhrzeitMerken()->isChecked());
            EXPECT_FALSE(d.Ende()->isHidden());
            // Changed before cancelling so that the check of the store below means something: it
            // must still say 14:00, not 09:00.
            d.Beginn()->setTime(QTime(9, 0));
            d.Abbrechen()->click();
            return QVariant();
        });
        auto arg = alt;
        // Now the end time is asked for, and its field shows the 19:15 stored while it was hidden.
        arg[4] = Variant(true);
        const auto e = rufen("ReadDateTime", arg);
        EXPECT_FALSE(e.wert.toBool());
        for (int i = 1; i <= 3; ++i)
            EXPECT_DOUBLE_EQ(e.argumente[size_t(i)].toDouble(), alt[size_t(i)].toDouble());
    }
    EXPECT_EQ(
        util::RegReadString(util::RegRoot::CurrentUser, DatumLesenSchluessel(), QStringLiteral("StArt")),
        QStringLiteral("14:00:00"));
    // Third call: the date box asks for the date as well.
    {
        Antwort<TfrmDatumUhrzeit> a([](TfrmDatumUhrzeit &d) {
            d.Datum()->setDate(QDate(2027, 3, 5));
            d.DatumMerken()->setChecked(true);
            return QVariant(int(QDialog::Accepted));
        });
        // The return value is of no interest here; the call is made for what it leaves in the
        // store.
        rufen("ReadDateTime", alt);
    }
    // The fourth call sees both boxes at work: the date from the third call and the times from the
    // first, which the third call took over unchanged.
    Antwort<TfrmDatumUhrzeit> a([](TfrmDatumUhrzeit &d) {
        EXPECT_EQ(d.Datum()->date(), QDate(2027, 3, 5));
        EXPECT_TRUE(d.DatumMerken()->isChecked());
        EXPECT_EQ(d.Beginn()->time(), QTime(14, 0));
        return QVariant(int(QDialog::Rejected));
    });
    rufen("ReadDateTime", alt);
}

TEST_F(SkriptEingaben, SelectFontReturnsTheChosenName)
{
    QString angeboten;
    {
        Antwort<reports::TfrmZeichensatzWahl> a([&](reports::TfrmZeichensatzWahl &d) {
            // On a machine without listed fonts there is no item 0. The dialog is then rejected,
            // the result and angeboten are both empty, and the comparison below still holds.
            if (d.Liste()->count() == 0)
                return QVariant(int(QDialog::Rejected));
            angeboten = d.Liste()->item(0)->text();
            d.SetZeichensatz(angeboten);
            return QVariant(int(QDialog::Accepted));
        });
        const QString name = rufen("SelectFont", {Variant("")}).wert.toString();
        EXPECT_EQ(name, angeboten);
        EXPECT_EQ(a.titel, QStringList{QStringLiteral("Zeichensatz wählen")});
    }
    Antwort<reports::TfrmZeichensatzWahl> a(
        [](reports::TfrmZeichensatzWahl &) { return QVariant(int(QDialog::Rejected)); });
    // Cancelling returns an empty text, not the font name passed in, so a script has to keep the
    // old name itself.
    EXPECT_EQ(rufen("SelectFont", {Variant("Arial")}).wert.toString(), QString());
}

} // namespace skripteingabentest

// The dialogs of the input functions as a template shows them.
TEST(Screenshots, ScriptInputDialogs)
{
    using namespace reports::skript;
    // Without a target folder the test counts as skipped, not failed, so normal runs write no
    // pictures.
    if (uitest::screenshotDir().isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(uitest::screenshotDir());
    QTemporaryDir dir;
    // This test doesn't use the fixture, so it redirects the settings itself; otherwise the
    // dialogs could pick up the user's stored values.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("user")));

    TfrmTexteingabe texteingabe(QStringLiteral("Bitte geben Sie den Anlass des Elterngesprächs ein:"),
                                QStringLiteral("Leistungsstand im Fach Mathematik"));
    uitest::shootWindow(&texteingabe, QStringLiteral("skript-texteingabe"));

    TfrmTextEditor editor(
        QStringLiteral("Die Förderung im Lesen wird fortgesetzt.\nZiel: sinnentnehmendes Lesen "
                       "kurzer Sachtexte.\nÜberprüfung zum Ende des Halbjahres."));
    uitest::shootWindow(&editor, QStringLiteral("skript-editor"));

    TfrmListenAuswahl liste(QStringLiteral("Wer unterschreibt den Brief?"),
                            OptionenTeilen(QStringLiteral("Klassenleitung, Schulleitung, Beratungslehrkraft"),
                                           QLatin1Char(','), false),
                            QString());
    uitest::shootWindow(&liste, QStringLiteral("skript-listenauswahl"));

    const QString optionen = QStringLiteral("Präsenz im Klassenraum,Videogespräch,Telefonat");
    // Splitting with every item trimmed and the flag true, in contrast to the SelectOption picture
    // below, which uses false for both.
    TfrmOptionsAuswahl radio(QStringLiteral("Form des Gesprächs"),
                             OptionenTeilen(optionen, QLatin1Char(','), true), true);
    uitest::shootWindow(&radio, QStringLiteral("skript-selectstring"));
    TfrmOptionsAuswahl option(QStringLiteral("Dauer des Gesprächs"),
                              OptionenTeilen(QStringLiteral("10 Minuten;15 Minuten;20 Minuten;30 Minuten"),
                                             QLatin1Char(';'), false),
                              false);
    uitest::shootWindow(&option, QStringLiteral("skript-selectoption"));

    TfrmMehrfachAuswahl mehrfach(QStringLiteral("Förderschwerpunkte des Plans"),
                                 OptionenTeilen(QStringLiteral("Lesen;Rechtschreibung;Rechnen;Konzentration;"
                                                               "Sozialverhalten;Arbeitsorganisation"),
                                                QLatin1Char(';'), false));
    // Two marks that are not neighbours, so the picture shows checked and unchecked lines mixed.
    mehrfach.Liste()->item(0)->setCheckState(Qt::Checked);
    mehrfach.Liste()->item(3)->setCheckState(Qt::Checked);
    uitest::shootWindow(&mehrfach, QStringLiteral("skript-mehrfachauswahl"));

    TfrmKalender kalender(QStringLiteral("Datum des Elternsprechtags"), QDate(2027, 2, 18));
    uitest::shootWindow(&kalender, QStringLiteral("skript-pickdatum"));

    TfrmDatumWaehlen mitZeit(QStringLiteral("Wann findet der Elternsprechtag statt?"), true);
    // Fixed dates and times keep the pictures the same from day to day; the dialog would otherwise
    // start at the current date.
    mitZeit.Datum()->setDate(QDate(2027, 2, 18));
    mitZeit.Zeit()->setTime(QTime(15, 30));
    uitest::shootWindow(&mitZeit, QStringLiteral("skript-waehledatumundzeit"));
    // Built without a time field, so only the date may be set here.
    TfrmDatumWaehlen ohneZeit(QStringLiteral("Rückmeldung bis:"), false);
    ohneZeit.Datum()->setDate(QDate(2027, 2, 11));
    uitest::shootWindow(&ohneZeit, QStringLiteral("skript-waehledatumstr"));

    // The flag shows the end time; the second dialog below is built with false and therefore gets
    // only a start time.
    TfrmDatumUhrzeit intervall(QStringLiteral("Elternsprechtag: Datum und Zeitraum"), true);
    intervall.Datum()->setDate(QDate(2027, 2, 18));
    intervall.Beginn()->setTime(QTime(14, 0));
    intervall.Ende()->setTime(QTime(19, 0));
    intervall.UhrzeitMerken()->setChecked(true);
    uitest::shootWindow(&intervall, QStringLiteral("skript-readdatetime"));
    TfrmDatumUhrzeit einzeln(QStringLiteral("Beginn der Zeugniskonferenz"), false);
    einzeln.Datum()->setDate(QDate(2027, 1, 25));
    einzeln.Beginn()->setTime(QTime(13, 30));
    uitest::shootWindow(&einzeln, QStringLiteral("skript-readdatetime-ohne-ende"));

    reports::TfrmZeichensatzWahl schrift(QStringLiteral("DejaVu Sans"));
    uitest::shootWindow(&schrift, QStringLiteral("skript-selectfont"));
}
