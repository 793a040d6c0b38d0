/*
 * Reads the declaration text of a script function, such as "function F(a: String): Boolean;", into
 * a Signatur. Signatur::lesen takes off the closing ";", matches keyword and name, cuts out the
 * parameter list and gives each part between semicolons to gruppeLesen, which appends one
 * parameter per name. Parameter and result types both go through TypAusName. An error travels back
 * as a reason, which lesen wraps into a message with the whole declaration. The static expressions
 * and the type table are constant, so calls need no order.
 */
#include "reports/skript/signatur.h"

#include <QRegularExpression>

namespace reports::skript {

namespace signaturleser {

const QRegularExpression &bezeichner()
{
    // ASCII letters only: a name with an umlaut is refused.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re;
}

bool istBezeichner(const QString &s)
{
    return bezeichner().match(s).hasMatch();
}

// "var a, b: String" or "const x: Integer" or "a: TStrings"
bool gruppeLesen(const QString &gruppe, std::vector<SignaturParameter> &out, QString &fehler)
{
    const qsizetype doppelpunkt = gruppe.indexOf(QLatin1Char(':'));
    if (doppelpunkt < 0) {
        fehler = QStringLiteral("Parametergruppe ohne Typ: \"%1\"").arg(gruppe.trimmed());
        return false;
    }
    QString namen = gruppe.left(doppelpunkt).trimmed();
    const QString typText = gruppe.mid(doppelpunkt + 1).trimmed();
    bool var = false;
    bool konstant = false;
    // The blank after the word is required, so a parameter called "variante" is not taken for var.
    static const QRegularExpression marke(QStringLiteral("^(var|const)\\s+(.*)$"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = marke.match(namen); m.hasMatch()) {
        var = m.captured(1).compare(QLatin1String("var"), Qt::CaseInsensitive) == 0;
        konstant = !var;
        namen = m.captured(2).trimmed();
    }
    // Checked ahead of the names, so an unknown type is the error reported when both are wrong.
    const std::optional<Typ> typ = TypAusName(typText);
    if (!typ) {
        fehler = QStringLiteral("Unbekannter Parametertyp \"%1\"").arg(typText);
        return false;
    }
    // "var a, b: String" gives two parameters, both var and both Text. An empty item, as in
    // "a,,b", fails as a name. Names appended before a failure stay in out; lesen then discards
    // the whole Signatur.
    for (const QString &roh : namen.split(QLatin1Char(','))) {
        const QString name = roh.trimmed();
        if (!istBezeichner(name)) {
            fehler = QStringLiteral("Ungültiger Parametername \"%1\"").arg(name);
            return false;
        }
        out.push_back({name, typText, *typ, var, konstant});
    }
    return true;
}

} // namespace signaturleser

// A new Typ counts as no object until it is listed here.
bool IstObjektTyp(Typ typ)
{
    switch (typ) {
    case Typ::Liste:
    case Typ::DbPipeline:
    case Typ::Pipeline:
    case Typ::Bericht:
    case Typ::RichText:
    case Typ::Schrift:
        return true;
    default:
        return false;
    }
}

std::optional<Typ> TypAusName(const QString &name)
{
    static const std::pair<const char *, Typ> typen[] = {
        {"string", Typ::Text},
        {"integer", Typ::Ganzzahl},
        {"boolean", Typ::Wahrheit},
        {"char", Typ::Zeichen},
        {"datetime", Typ::Datum},
        {"tdatetime", Typ::Datum},
        {"double", Typ::Gleitzahl},
        {"tcolor", Typ::Farbe},
        {"tstrings", Typ::Liste},
        {"tstringlist", Typ::Liste},
        {"tppdbpipeline", Typ::DbPipeline},
        {"tppdatapipeline", Typ::Pipeline},
        {"tppreport", Typ::Bericht},
        {"tppcustomrichtext", Typ::RichText},
        {"tfont", Typ::Schrift},
    };
    // Case is ignored, so "TppRepOrt" and "TppReport" are the same type.
    const QString klein = name.trimmed().toLower();
    for (const auto &[text, typ] : typen) {
        if (klein == QLatin1String(text))
            return typ;
    }
    return std::nullopt;
}

// Counts var parameters, not const ones: "const a: Integer; var b, c: String" gives 2.
int Signatur::varAnzahl() const
{
    int n = 0;
    for (const SignaturParameter &p : parameter)
        n += p.var ? 1 : 0;
    return n;
}

std::optional<Signatur> Signatur::lesen(const QString &text, QString *fehler)
{
    QString grund;
    // The caller may pass null for fehler; on success the text is left untouched.
    auto abbruch = [&](const QString &warum) -> std::optional<Signatur> {
        if (fehler)
            *fehler = QStringLiteral("Ungültige Deklaration \"%1\": %2").arg(text, warum);
        return std::nullopt;
    };
    QString rest = text.trimmed();
    if (!rest.endsWith(QLatin1Char(';')))
        return abbruch(QStringLiteral("das abschließende \";\" fehlt"));
    rest.chop(1);
    rest = rest.trimmed();

    Signatur s;
    static const QRegularExpression kopf(
        QStringLiteral("^(function|procedure)\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = kopf.match(rest);
    if (!m.hasMatch())
        return abbruch(QStringLiteral("\"function\" oder \"procedure\" mit Namen erwartet"));
    s.istFunktion = m.captured(1).compare(QLatin1String("function"), Qt::CaseInsensitive) == 0;
    s.name = m.captured(2);
    rest = m.captured(3).trimmed();

    if (rest.startsWith(QLatin1Char('('))) {
        // The first ")" ends the list, so parameter types cannot hold brackets.
        const qsizetype zu = rest.indexOf(QLatin1Char(')'));
        if (zu < 0)
            return abbruch(QStringLiteral("\")\" fehlt"));
        const QString liste = rest.mid(1, zu - 1);
        rest = rest.mid(zu + 1).trimmed();
        // "F()" has no parameters. Without this test the split would yield one empty group, which
        // fails for want of a type.
        if (!liste.trimmed().isEmpty()) {
            for (const QString &gruppe : liste.split(QLatin1Char(';'))) {
                if (!signaturleser::gruppeLesen(gruppe, s.parameter, grund))
                    return abbruch(grund);
            }
        }
    }
    // What is left has to be ": Type" for a function and nothing for a procedure, whose result
    // type keeps its default.
    if (s.istFunktion) {
        if (!rest.startsWith(QLatin1Char(':')))
            return abbruch(QStringLiteral("der Ergebnistyp fehlt"));
        s.ergebnisText = rest.mid(1).trimmed();
        const std::optional<Typ> typ = TypAusName(s.ergebnisText);
        if (!typ)
            return abbruch(QStringLiteral("unbekannter Ergebnistyp \"%1\"").arg(s.ergebnisText));
        s.ergebnis = *typ;
    } else if (!rest.isEmpty()) {
        return abbruch(QStringLiteral("unerwarteter Text \"%1\"").arg(rest));
    }
    return s;
}

} // namespace reports::skript
