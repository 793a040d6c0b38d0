/*
 * Maps a memo or field name to a remark column, runs the registered editor on its text and writes
 * a changed text back through the data set. pmnuEditorClick resolves the memo and hands over to
 * ShowEditor, which checks permission, picks the row, fills the order for the editor, waits for it
 * and saves. The factories sit in one table for the whole process, so EditorRegistrieren must have
 * run before ShowEditor can get an editor. The data sets in the context stay the caller's; they
 * are used here but not deleted.
 */
#include "mainwindow/editorstart.h"

#include <QHash>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "signin/settings.h"

namespace {

const QString kBem = QStringLiteral("SchuelerLD_PSFachBem");

QHash<QString, EditorFabrik> &editoren()
{
    // Created on first use, so a static initialiser in another source file can already register
    // its editor.
    static QHash<QString, EditorFabrik> e;
    return e;
}

bool istLeer(QChar c)
{
    // This covers tab, line breaks and the other control characters, but not the no-break space
    // (code 160).
    return c.unicode() <= 32;
}

// White space in the old sense: every character up to code 32, at both ends.
QString beschnitten(const QString &text)
{
    // For " ab\r\n" a stops at 1 and e at 3, which gives "ab". For blanks only, a reaches e, the
    // second loop does not run and the result is empty.
    qsizetype a = 0, e = text.size();
    while (a < e && istLeer(text.at(a)))
        ++a;
    while (e > a && istLeer(text.at(e - 1)))
        --e;
    return text.mid(a, e - a);
}

// Runs one edit, set and post cycle on the current row. A refused value skips the post, and either
// failure ends in cancel; if edit itself fails, there is nothing to cancel.
bool ersetzeWert(db::Dataset *d, const QString &spalte, const QVariant &wert)
{
    if (!d->edit())
        return false;
    if (!d->fieldByName(spalte)->setValue(wert) || !d->post()) {
        // Never leave the row half-edited: the data set reports the database error itself.
        d->cancel();
        return false;
    }
    return true;
}

} // namespace

const QList<TEditorFeld> &EditorFelder()
{
    // The list is built once and not changed afterwards, so the pointers EditorFeld returns into
    // it stay valid. BemerkungFSP and BemerkungVersetzung have no limit of their own and use
    // MaxASV.
    static const QList<TEditorFeld> felder = {
        {QStringLiteral("ASV"), kBem, QStringLiteral("ASV"), QStringLiteral("ASV"),
         QStringLiteral(": Arbeits- und Sozialverhalten"), QStringLiteral("MaxASV")},
        {QStringLiteral("LELS"), kBem, QStringLiteral("LELS"), QStringLiteral("LELS"),
         QStringLiteral(": Lernentwicklung Leistungsstand"), QStringLiteral("MaxLELS")},
        {QStringLiteral("AUE"), kBem, QStringLiteral("AUE"), QStringLiteral("AUE"),
         QStringLiteral(": Außerunterrichtliches Engagement in der Schule"), QStringLiteral("MaxAUE")},
        {QStringLiteral("ESF"), kBem, QStringLiteral("ESF"), QStringLiteral("ÜG45"),
         QStringLiteral(": Empfehlung für die Fortsetzung der Schullaufbahn"), QStringLiteral("MaxESF")},
        {QStringLiteral("ZeugnisBem"), QStringLiteral("SchuelerLernabschnittsdaten"),
         QStringLiteral("ZeugnisBem"), QStringLiteral("ZB"), QStringLiteral(": Zeugnisbemerkung"),
         QStringLiteral("MaxZB")},
        {QStringLiteral("Lernentw"), QStringLiteral("SchuelerLeistungsdaten"), QStringLiteral("Lernentw"),
         QStringLiteral("FACH"), QStringLiteral(": Fachbezogene Lernentwicklung in "), QString()},
        {QStringLiteral("BemerkungSchuelerVermerke"), QStringLiteral("SchuelerVermerke"),
         QStringLiteral("Bemerkung"), QStringLiteral("VERM"), QStringLiteral(": Bemerkung zum Vermerk"),
         QString()},
        {QStringLiteral("BemerkungFSP"), kBem, QStringLiteral("BemerkungFSP"), QStringLiteral("FSP"),
         QStringLiteral(": Bemerkung zum Förderschwerpunkt"), QStringLiteral("MaxASV")},
        {QStringLiteral("BemerkungVersetzung"), kBem, QStringLiteral("BemerkungVersetzung"),
         QStringLiteral("VERS"), QStringLiteral(": Bemerkung zur Versetzung"), QStringLiteral("MaxASV")},
    };
    return felder;
}

const TEditorFeld *EditorFeld(const QString &feldName)
{
    for (const TEditorFeld &f : EditorFelder())
        if (f.FeldName == feldName)
            return &f;
    return nullptr;
}

// Several memos can lead to one field: mmoLernFOrtAktHJPr and mmoSISIILELS both give LELS.
QString EditorFeldFuerMemo(const QString &memoName)
{
    static const QHash<QString, QString> memos = {
        {QStringLiteral("mmoZeugnisBemAktHJPr"), QStringLiteral("ZeugnisBem")},
        {QStringLiteral("mmoZeugnisBemAktHJSISII"), QStringLiteral("ZeugnisBem")},
        {QStringLiteral("mmoArbSozAktHJPr"), QStringLiteral("ASV")},
        {QStringLiteral("mmoArbSozAktHJSISII"), QStringLiteral("ASV")},
        {QStringLiteral("mmoEmpfFOrtsAktHJPr"), QStringLiteral("ESF")},
        {QStringLiteral("mmoLernFOrtAktHJPr"), QStringLiteral("LELS")},
        {QStringLiteral("mmoSISIILELS"), QStringLiteral("LELS")},
        {QStringLiteral("mmoAUEAktHjPr"), QStringLiteral("AUE")},
        {QStringLiteral("mmoAUEAktHJSISII"), QStringLiteral("AUE")},
        {QStringLiteral("mmoPrBemFSP"), QStringLiteral("BemerkungFSP")},
        {QStringLiteral("mmoSISIIBemFSP"), QStringLiteral("BemerkungFSP")},
        {QStringLiteral("mmoPrBemVersetzung"), QStringLiteral("BemerkungVersetzung")},
        {QStringLiteral("mmoSISIIBemVersetzung"), QStringLiteral("BemerkungVersetzung")},
    };
    return memos.value(memoName);
}

bool EditorBeiNotensperreAus(const QString &memoName)
{
    // The lock goes by memo, not by field: mmoArbSozAktHJPr is listed, while mmoArbSozAktHJSISII,
    // which opens the same field ASV, is not.
    static const QStringList memos = {
        QStringLiteral("mmoArbSozAktHJPr"),   QStringLiteral("mmoLernFOrtAktHJPr"),
        QStringLiteral("mmoEmpfFOrtsAktHJPr"), QStringLiteral("mmoPrBemFSP"),
        QStringLiteral("mmoPrBemVersetzung"), QStringLiteral("mmoSISIIBemFSP"),
        QStringLiteral("mmoSISIIBemVersetzung")};
    return memos.contains(memoName);
}

TEditorLaengen TEditorLaengen::AusEinstellungen(const TTessilSettings &s)
{
    // The values are assigned by position, so their order must match the members ASV, LELS, AUE,
    // ESF, ZB.
    return {s.FMaxASV, s.FMaxLELS, s.FMaxAUE, s.FMaxESF, s.FMaxZB};
}

int TEditorLaengen::Fuer(const QString &feldName) const
{
    const TEditorFeld *f = EditorFeld(feldName);
    if (!f || f->MaxEinstellung.isEmpty())
        return 0;
    // The setting name decides, not the field name: BemerkungFSP carries MaxASV and so gets the
    // ASV limit. MaxZB has no test of its own and falls through to the last return, as would a new
    // setting name without a branch here.
    const QString &m = f->MaxEinstellung;
    if (m == QLatin1String("MaxASV"))
        return ASV;
    if (m == QLatin1String("MaxLELS"))
        return LELS;
    if (m == QLatin1String("MaxAUE"))
        return AUE;
    if (m == QLatin1String("MaxESF"))
        return ESF;
    return ZB;
}

void EditorRegistrieren(const QString &name, EditorFabrik fabrik)
{
    // Registering a name again replaces its earlier factory.
    if (fabrik)
        editoren().insert(name, std::move(fabrik));
    else
        editoren().remove(name);
}

bool EditorVerfuegbar(const QString &name)
{
    return editoren().contains(name);
}

EditorFabrik EditorHolen(const QString &name)
{
    return editoren().value(name);
}

std::unique_ptr<IBemerkungsEditor> EditorErzeugen(const QString &name, QWidget *owner)
{
    const EditorFabrik fabrik = editoren().value(name);
    return fabrik ? fabrik(owner) : nullptr;
}

std::optional<QVariant> EditorWertZumSpeichern(const QStringList &zeilen, const QVariant &gespeichert)
{
    // Stored remarks are shared with the other clients of the school database, which keep
    // Windows line breaks.
    const QString text = zeilen.join(QStringLiteral("\r\n"));
    // The trimmed text serves only the comparisons; what gets stored is the untrimmed one. Lines
    // "gut" and "" over a stored "gut" compare equal, so nothing is written. Blanks over "gut"
    // give an invalid QVariant, which stands for NULL, while blanks over NULL count as unchanged.
    const QString neu = beschnitten(text);
    const QString alt = db::isNullValue(gespeichert) ? QString() : gespeichert.toString();
    if (neu == alt)
        return std::nullopt;
    if (neu.isEmpty())
        return QVariant();
    return QVariant(text);
}

TEditorErgebnis ShowEditor(const QString &feldName, TEditorKontext &k)
{
    const TEditorFeld *feld = EditorFeld(feldName);
    if (!feld)
        return TEditorErgebnis::NichtErlaubt;

    bool erlaubt = LeistungsdatenAendernErlaubt(k.Benutzer, k.Zeile, k.AktuellerAbschnitt, k.Klassen_ID);
    const bool vermerk = feldName == QLatin1String("BemerkungSchuelerVermerke");
    // Right 14 or 12 opens a note even where the grade rule refuses. The test for a note kind
    // comes after that and overrides both, so a note without a VermerkArt_ID stays closed.
    if (vermerk) {
        erlaubt = erlaubt || k.Benutzer.Darf(14) || k.Benutzer.Darf(12);
        if (!k.Vermerk || k.Vermerk->isEmpty() ||
            k.Vermerk->fieldByName(QStringLiteral("VermerkArt_ID"))->isNull())
            erlaubt = false;
    }
    if (!erlaubt)
        return TEditorErgebnis::NichtErlaubt;

    // The row the field lives in.
    db::Dataset *zeile = nullptr;
    if (feld->Tabelle == kBem)
        zeile = k.Bemerkungen;
    else if (feldName == QLatin1String("ZeugnisBem"))
        zeile = k.Lernabschnitt;
    else if (feldName == QLatin1String("Lernentw"))
        zeile = k.Leistung;
    else
        zeile = k.Vermerk;
    // Past this point the row exists, and its fields can be read without further checks.
    if (!zeile || !zeile->isActive() || zeile->isEmpty())
        return TEditorErgebnis::NichtErlaubt;

    // Looked up only after the permission and row checks, so a user without the right gets
    // NichtErlaubt even when no editor is registered.
    const EditorFabrik fabrik = editoren().value(QString::fromLatin1(REMARK_EDITOR));
    if (!fabrik)
        return TEditorErgebnis::KeinEditor;
    std::unique_ptr<IBemerkungsEditor> editor = fabrik(k.Owner);
    if (!editor)
        return TEditorErgebnis::KeinEditor;

    TEditorAuftrag a;
    a.DatenquelleFloskeln = k.Floskeln;
    a.DatenquelleFloskelGruppe = k.FloskelGruppen;
    a.DatenquelleJahrgaenge = k.Jahrgaenge;
    a.IstGrundschule = k.Schulform == sfG;
    a.FloskelObergruppe = feld->FloskelObergruppe;
    a.Titel = k.VorNachname + feld->Titel;
    // Lernentw and the note have no setting, so MaxZeichen stays unset for them instead of
    // becoming 0.
    if (!feld->MaxEinstellung.isEmpty())
        a.MaxZeichen = k.Laengen.Fuer(feldName);
    if (feldName == QLatin1String("Lernentw")) {
        const QString fach = zeile->fieldByName(QStringLiteral("FachKrz"))->asString();
        // For these two school forms the title is rebuilt with other wording; for the rest the
        // subject completes the table's title, which ends in "in ".
        if (k.Schulform == sfBK || k.Schulform == sfSB)
            a.Titel = k.VorNachname + QStringLiteral(": Fachbezogene Zusatzinformation in ") + fach;
        else
            a.Titel += fach;
        a.DatenquelleFaecher = k.Faecher;
        a.Fach = fach;
        if (k.Lernabschnitt && k.Lernabschnitt->isActive())
            a.Jahrgang = k.Lernabschnitt->fieldByName(QStringLiteral("ASDJahrgang"))->asString();
    }
    db::Field *spalte = zeile->fieldByName(feld->Spalte);
    // Copied before the modal editor opens, so the later comparison is with the value the user
    // started from.
    const QVariant gespeichert = spalte->value();
    a.Text = spalte->isNull() ? QString() : spalte->asString();
    a.SchuelerName = k.Name;
    a.SchuelerVorName = k.Vorname;
    a.SchuelerGeschlecht = k.Geschlecht;

    const std::optional<QStringList> zeilen = editor->Bearbeiten(a);
    // The editor is destroyed before any row is written or reloaded.
    editor.reset();
    if (!zeilen)
        return TEditorErgebnis::Abgebrochen;
    const std::optional<QVariant> wert = EditorWertZumSpeichern(*zeilen, gespeichert);
    if (!wert)
        return TEditorErgebnis::Unveraendert;

    bool ok = true;
    if (feldName == QLatin1String("Lernentw")) {
        // A grade row the user may not change keeps its remark.
        if (spalte->isReadOnly() || zeile->isReadOnly())
            return TEditorErgebnis::NichtErlaubt;
        ok = ersetzeWert(zeile, feld->Spalte, *wert);
    } else if (zeile == k.Bemerkungen) {
        ok = ersetzeWert(zeile, feld->Spalte, *wert);
        // These two fields reread the whole query, the others only the current row. Both happen
        // after a failed write too, and ok alone decides the result. The field pointer spalte is
        // not used after the reopening.
        if (feldName == QLatin1String("BemerkungFSP") || feldName == QLatin1String("BemerkungVersetzung")) {
            k.Bemerkungen->close();
            k.Bemerkungen->open();
        } else {
            k.Bemerkungen->refreshRecord();
        }
    } else {
        ok = ersetzeWert(zeile, feld->Spalte, *wert);
    }
    // The callback is optional and runs only once the text has been stored, so the remark window
    // never reloads for a cancelled or failed edit.
    if (ok && k.ZeugnisBemNeuLaden)
        k.ZeugnisBemNeuLaden();
    return ok ? TEditorErgebnis::Gespeichert : TEditorErgebnis::Fehler;
}

TEditorErgebnis pmnuEditorClick(const QString &aktiverMemo, TEditorKontext &kontext)
{
    const QString feld = EditorFeldFuerMemo(aktiverMemo);
    // NotenGesperrt is tested here, where the memo is known; ShowEditor does not look at it when
    // called directly.
    if (feld.isEmpty() || (kontext.NotenGesperrt && EditorBeiNotensperreAus(aktiverMemo)))
        return TEditorErgebnis::NichtErlaubt;
    return ShowEditor(feld, kontext);
}
