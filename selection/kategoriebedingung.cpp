/*
 * Turns the checked entries of the categories into one SQL condition with named bound values, plus
 * a long and a short text saying what was chosen. KategorieBedingungBauen feeds a Bauer category
 * by category; the condition text and the value map grow together there, and fertig has to come
 * last because it hands both over to the result. The order of these calls is also the order of the
 * terms and of the hint lines. Two small functions supply the statuses that apply when none is
 * checked.
 */
#include "selection/kategoriebedingung.h"

namespace selection {

QVariantList KlassenIDsErweitern(const QVariantList &ids, const QVariantList &alleIDs,
                                 const QStringList &alleNamen)
{
    // Example: ids {11} with alleIDs {11, 12, 21} and alleNamen {"5a", "5b", "5A"} gives {11, 21}.
    QVariantList out;
    for (const QVariant &id : ids) {
        // The position of a key in alleIDs is also the position of its name, so both lists must
        // stay parallel. A key that is not listed, or has no name, adds nothing.
        const qsizetype pos = alleIDs.indexOf(id);
        if (pos < 0 || pos >= alleNamen.size())
            continue;
        const QString name = alleNamen.at(pos);
        // Two checked classes may share a name; contains keeps their keys from entering twice.
        for (qsizetype i = 0; i < alleIDs.size() && i < alleNamen.size(); ++i)
            if (alleNamen.at(i).compare(name, Qt::CaseInsensitive) == 0 && !out.contains(alleIDs.at(i)))
                out << alleIDs.at(i);
    }
    return out;
}

QVariantList StandardStatusIDs(bool externeWieAktive)
{
    return externeWieAktive ? QVariantList{2, 6} : QVariantList{2};
}

QVariantList StatusNachAenderung(const QVariantList &angehakt, bool externeWieAktive)
{
    // With an empty list spalte would leave out the status term altogether, so the default steps
    // in here.
    return angehakt.isEmpty() ? StandardStatusIDs(externeWieAktive) : angehakt;
}

namespace {

// Gathers the condition in m_text and its values in m_werte; each placeholder in the text needs
// its entry in the map.
class Bauer
{
public:
    TKategorieErgebnis e;

    // ":Name0,:Name1,..." bound from the keys
    QString platzhalter(const QString &name, const QVariantList &werte)
    {
        // "Status" with {2, 6} gives ":Status0,:Status1", with {2} just ":Status". A name may
        // serve one category only, as a second insert under the same key would replace the first
        // value.
        QStringList p;
        for (int i = 0; i < werte.size(); ++i) {
            const QString n = werte.size() == 1 ? name : name + QString::number(i);
            p << u':' + n;
            m_werte.insert(n, werte.at(i));
        }
        return p.join(u',');
    }

    void spalte(const QString &spalte, const QString &name, const QVariantList &werte)
    {
        if (werte.isEmpty())
            return;
        const QString liste = platzhalter(name, werte);
        anhaengen(QStringLiteral(" AND "), werte.size() > 1
                                               ? QStringLiteral("(%1 in (%2))").arg(spalte, liste)
                                               : QStringLiteral("(%1 = %2)").arg(spalte, liste));
    }

    void unterabfrage(const QString &spalte, const QString &select, const QString &name,
                      const QVariantList &werte)
    {
        if (werte.isEmpty())
            return;
        // The inner %1 of select takes the placeholders first, then the finished subquery goes
        // into the outer pattern.
        anhaengen(QStringLiteral(" AND "),
                  QStringLiteral("(%1 in (%2))").arg(spalte, select.arg(platzhalter(name, werte))));
    }

    void anhaengen(const QString &und, const QString &teil)
    {
        // The first term gets no joining word, whichever category it comes from.
        if (!m_text.isEmpty())
            m_text += und;
        m_text += teil;
    }

    void hinweis(const QString &kategorie, const QStringList &werte)
    {
        if (werte.isEmpty())
            return;
        QStringList zitiert;
        for (const QString &w : werte)
            zitiert << u'\'' + w + u'\'';
        const QString liste = zitiert.join(QStringLiteral(", "));
        if (!e.Hint.isEmpty()) {
            e.Hint += QStringLiteral("\r\n");
            e.KurzHint += QStringLiteral(", ");
        }
        e.Hint += kategorie + QStringLiteral(" - ") + liste;
        e.KurzHint += liste;
    }

    void fertig()
    {
        e.FilterCondition = SqlBedingung(m_text, m_werte);
        // Hint keeps its quotes; an apostrophe inside a name is dropped from KurzHint as well.
        e.KurzHint.remove(u'\'');
    }

private:
    QString m_text;
    QVariantMap m_werte;
};

} // namespace

TKategorieErgebnis KategorieBedingungBauen(const TKategorieWahl &w)
{
    Bauer b;
    b.spalte(QStringLiteral("Schueler.Status"), QStringLiteral("Status"), w.StatusIDs);
    b.hinweis(QStringLiteral("Status"), w.StatusWerte);
    if (!w.KlasseIDs.isEmpty()) {
        b.spalte(QStringLiteral("SchuelerLernabschnittsdaten.Klassen_ID"), QStringLiteral("Klasse"),
                 KlassenIDsErweitern(w.KlasseIDs, w.KlassenIDs, w.Klassen));
        b.hinweis(QStringLiteral("Klasse"), w.KlasseWerte);
    }
    b.spalte(QStringLiteral("SchuelerLernabschnittsdaten.Jahrgang_ID"), QStringLiteral("Jahrgang"),
             w.JahrgangIDs);
    b.hinweis(QStringLiteral("Jahrgang"), w.JahrgangWerte);
    // Unlike spalte, anhaengen does not test for an empty list, and "in ()" would be invalid SQL.
    // The exists form keeps a student who sits in two chosen courses a single row.
    if (!w.KursIDs.isEmpty()) {
        b.anhaengen(
            QStringLiteral(" and "),
            QStringLiteral("exists (select KS.Schueler_ID from Kurs_Schueler KS where KS.Kurs_ID in (%1) "
                           "and KS.Schueler_ID=Schueler.ID)")
                .arg(b.platzhalter(QStringLiteral("Kurs"), w.KursIDs)));
        b.hinweis(QStringLiteral("Kurs"), w.KursWerte);
    }
    b.spalte(QStringLiteral("SchuelerLernabschnittsdaten.Fachklasse_ID"), QStringLiteral("Fachklasse"),
             w.FachklasseIDs);
    b.hinweis(QStringLiteral("Fachklasse"), w.FachklasseWerte);
    // Department and site keys are texts: bound as such.
    b.unterabfrage(
        QStringLiteral("SchuelerLernabschnittsdaten.Klassen_ID"),
        QStringLiteral("select AKL.Klassen_ID from EigeneSchule_Abt_Kl AKL where AKL.Abteilung_ID in (%1)"),
        QStringLiteral("Abteilung"), w.AbteilungIDs);
    b.hinweis(QStringLiteral("Abteilung"), w.AbteilungWerte);
    b.unterabfrage(QStringLiteral("SchuelerLernabschnittsdaten.Klassen_ID"),
                   QStringLiteral("select KL.ID from Klassen KL where KL.AdrMerkmal in (%1)"),
                   QStringLiteral("Standort"), w.StandOrtIDs);
    b.hinweis(QStringLiteral("Standort"), w.StandOrtWerte);
    b.spalte(QStringLiteral("SchuelerLernabschnittsdaten.ASDSchulgliederung"), QStringLiteral("SchulGlied"),
             w.SchulGliedIDs);
    b.hinweis(QStringLiteral("Schulgliederung"), w.SchulGliedWerte);
    // Added without any check, so the condition is never empty. With only status 2 chosen it reads
    // "(Schueler.Status = :Status) AND (Schueler.Geloescht = :Geloescht)".
    b.spalte(QStringLiteral("Schueler.Geloescht"), QStringLiteral("Geloescht"), {QStringLiteral("-")});
    b.fertig();
    return b.e;
}

} // namespace selection
