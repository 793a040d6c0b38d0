#include "rules/prognoselisten.h"

namespace rules::prognose {

QString TrennzeichenErmitteln(const QString &text)
{
    static const QString kKandidaten[] = {QStringLiteral(";"), QStringLiteral(","), QStringLiteral("|"),
                                          QStringLiteral("\t")};
    QString best = kKandidaten[0];
    qsizetype bestAnz = 0;
    for (const QString &k : kKandidaten) {
        const qsizetype anz = text.count(k);
        if (anz > bestAnz) {
            bestAnz = anz;
            best = k;
        }
    }
    return best;
}

bool IstTokenInListe(const QString &token, const QString &liste, const QString &trenner, bool mitGross)
{
    const QString t = trenner.trimmed().isEmpty() && trenner != QLatin1String("\t")
                          ? TrennzeichenErmitteln(liste)
                          : trenner;
    return (t + liste + t).contains(t + token + t, mitGross ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

QString AnhaengenMitTrenner(QString a, QString b, const QString &trenner, bool eindeutig, bool trimmen)
{
    if (trimmen) {
        a = a.trimmed();
        b = b.trimmed();
    }
    if (a.isEmpty() || b.isEmpty()) {
        return a + b;
    }
    if (eindeutig && IstTokenInListe(b, a, TrennzeichenErmitteln(a), false)) {
        return a;
    }
    return a + trenner + b;
}

QString Token(int n, const QString &trenner, const QString &text)
{
    if (n <= 0 || text.trimmed().isEmpty() || trenner.trimmed().isEmpty()) {
        return QString();
    }
    const QStringList teile = text.split(trenner);
    return n <= teile.size() ? teile.at(n - 1) : QString();
}

QString TextVor(const QString &teil, const QString &text)
{
    const qsizetype p = teil.isEmpty() ? -1 : text.indexOf(teil);
    return p < 0 ? QString() : text.left(p);
}

QString TextNach(const QString &teil, const QString &text)
{
    const qsizetype p = teil.isEmpty() ? -1 : text.indexOf(teil);
    return p < 0 ? QString() : text.mid(p + teil.size());
}

QString TextZwischen(const QString &a, const QString &b, const QString &text)
{
    const qsizetype p = a.isEmpty() ? -1 : text.indexOf(a);
    if (p < 0 || b.isEmpty()) {
        return QString();
    }
    const qsizetype q = text.indexOf(b, p + a.size());
    return q < 0 ? QString() : text.mid(p + a.size(), q - p - a.size());
}

void TextTeilen(const QString &trenner, const QString &text, QStringList &liste)
{
    liste.clear();
    if (text.isEmpty()) {
        return;
    }
    if (trenner.isEmpty()) {
        liste << text;
        return;
    }
    liste = text.split(trenner);
    if (liste.size() > 1 && liste.last().isEmpty()) {
        liste.removeLast();
    }
}

QString ListeVerbinden(const QString &trenner, const QStringList &liste)
{
    return trenner.isEmpty() ? QString() : liste.join(trenner);
}

} // namespace rules::prognose
