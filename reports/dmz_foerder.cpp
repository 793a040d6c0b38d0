// The support measures chosen for printing: GUIDs of the choice (or the designer's kept one),
// checked and bound, the student's class read from the report data module's class list.

#include <QRegularExpression>

#include "core/db/field.h"
#include "core/db/query.h"
#include "reports/dmreports.h"
#include "reports/dmz.h"

namespace tdmz_foerder {

// "'{…}','{…}'": the braced GUIDs, quotes optional; nothing when one item is no GUID.
std::optional<QStringList> guidListe(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        "^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    QStringList out;
    for (QString item : text.split(QLatin1Char(','))) {
        item = item.trimmed();
        if (item.size() >= 2 && item.startsWith(QLatin1Char('\'')) && item.endsWith(QLatin1Char('\'')))
            item = item.mid(1, item.size() - 2).trimmed();
        if (!form.match(item).hasMatch())
            return std::nullopt;
        if (!out.contains(item))
            out << item;
    }
    return out;
}

} // namespace tdmz_foerder

bool TdmZ::FoerderEmpFehlungenAuswaehlen()
{
    m_meldung.clear();
    const bool designer = m_dm && m_dm->DesignerActive();
    QString liste;
    if (designer && !m_dm->GuIDSFE.isEmpty()) {
        liste = m_dm->GuIDSFE;
    } else {
        QStringList listen;
        if (!auswahlFragen(reports::AuswahlFoerdermassnahmen, listen))
            return false;
        liste = listen.value(0).trimmed();
        if (designer)
            m_dm->GuIDSFE = liste;
    }
    if (liste.isEmpty())
        return false;
    const auto guids = tdmz_foerder::guidListe(liste);
    if (!guids)
        return melden(QStringLiteral("Die gewählten Fördermaßnahmen sind keine Liste von GUIDs: %1").arg(liste));

    db::Query *fe = QueryByName(QStringLiteral("qrySchuelerFE"));
    fe->close();
    QString sql = m_dm ? m_dm->ReportSQLHolder().SQLText(QStringLiteral("dmZ"), fe->objectName()) : QString();
    QStringList marken;
    QVariantList werte;
    for (const QString &g : *guids) {
        marken << QStringLiteral("?");
        werte << g;
    }
    sql.replace(QStringLiteral("in ('1')"), QStringLiteral("in (%1)").arg(marken.join(QLatin1Char(','))));
    // the class of each row from the report data module's class list
    m_klassen.clear();
    if (db::Query *k = m_dm ? m_dm->QueryByName(QStringLiteral("qryAlleKlassen")) : nullptr;
        k && (k->isActive() || k->open())) {
        for (k->first(); !k->eof(); k->next())
            m_klassen.insert(k->fieldByName(QStringLiteral("ID"))->asInteger(),
                             k->fieldByName(QStringLiteral("Klasse"))->asString().left(15));
    }
    return abfrageOeffnen(fe, sql, werte);
}
