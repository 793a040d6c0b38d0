/*
 * Turns registered script functions into callables of a formula registry. Installing an entry
 * parses its signature once through a process-wide cache and stores a closure with a copy of the
 * entry, a pointer to that signature and the run's shared anchor. When a script calls it, the
 * closure tests the anchor and the argument count, converts the arguments into a local vector,
 * runs the body on that vector, and then copies "var" values and the result back. Object handles
 * pass through as integers after their kind has been checked.
 */
#include "reports/skript/skriptbruecke.h"

#include <QDebug>
#include <map>
#include <memory>

#include "formula/functionregistry.h"
#include "formula/operation.h"
#include "formula/parsererrors.h"
#include "reports/skript/signatur.h"
#include "reports/skript/skriptfunktionen.h"

namespace reports::skript {

namespace skriptbruecke {

[[noreturn]] void ungueltigeReferenz()
{
    throw formula::EConvertError(QStringLiteral("Invalid object reference"));
}

// Throws unless the value is a live handle of the kind the type needs. Both pipeline types accept
// the same kind, and a font is passed as a component. A type that is no object type always fails,
// because passt stays false.
void objektPruefen(const formula::Variant &wert, Typ typ)
{
    const ObjektArt art = ArtVon(wert);
    bool passt = false;
    switch (typ) {
    case Typ::Liste:
        passt = art == ObjektArt::Liste;
        break;
    case Typ::DbPipeline:
    case Typ::Pipeline:
        passt = art == ObjektArt::Pipeline;
        break;
    case Typ::Bericht:
        passt = art == ObjektArt::Bericht;
        break;
    case Typ::RichText:
    case Typ::Schrift:
        passt = art == ObjektArt::Komponente;
        break;
    default:
        break;
    }
    if (!passt)
        ungueltigeReferenz();
}

// A value as the declared type carries it.
formula::Variant umwandeln(const formula::Variant &wert, Typ typ)
{
    switch (typ) {
    case Typ::Text:
        // A list where a text is expected reads as its lines.
        if (ArtVon(wert) == ObjektArt::Liste)
            return formula::Variant(ListenZeilen(wert).join(QStringLiteral("\r\n")));
        return formula::Variant(wert.toString());
    case Typ::Ganzzahl:
    case Typ::Farbe:
        return formula::Variant(wert.toInt());
    case Typ::Wahrheit:
        return formula::Variant(wert.toBool());
    // Cuts to the first UTF-16 unit: "Ja" becomes "J", and an empty text stays empty instead of
    // failing.
    case Typ::Zeichen: {
        const QString s = wert.toString();
        return formula::Variant(s.isEmpty() ? QString() : QString(s.at(0)));
    }
    case Typ::Datum:
        return formula::Variant::fromDate(wert.toDate());
    case Typ::Gleitzahl:
        return formula::Variant(wert.toDouble());
    case Typ::Keiner:
        return wert;
    default:
        objektPruefen(wert, typ);
        return formula::Variant(wert.toInt());
    }
}

// A result or a written-back value: the declared type, objects as handles (a list handed over).
formula::Variant zurueck(const formula::Variant &wert, Typ typ)
{
    // Unlike umwandeln this checks no object kind: an ordinal goes back as its integer and any
    // other value as handle 0, so a body that returns nothing useful does not throw here.
    if (IstObjektTyp(typ))
        return wert.isOrdinal() ? formula::Variant(wert.toInt()) : formula::Variant(qint32(0));
    return umwandeln(wert, typ);
}

struct Eintrag
{
    Funktion funktion; // a copy: the list it came from may go
    // Points into the static map of SignaturVon. Map nodes keep their address when more entries
    // are added, so the pointer stays valid while closures hold it.
    const Signatur *signatur;
};

// Runs one call from the script. If a conversion or the body throws, neither "var" arguments nor
// the result have been written, so the script's variables keep their old values.
void aufrufen(formula::TParserOperation &op, const Eintrag &e, const std::shared_ptr<Lauf *> &anker)
{
    Lauf *lauf = *anker;
    if (!lauf)
        throw formula::EConvertError(
            QStringLiteral("%1: der Berichtslauf ist beendet").arg(QLatin1String(e.funktion.name)));
    const Signatur &sig = *e.signatur;
    const int n = sig.anzahl();
    if (op.ArgCnt != n)
        throw formula::EConvertError(QStringLiteral("%1 erwartet %2 Parameter").arg(sig.name).arg(n));
    std::vector<formula::Variant> werte;
    werte.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        werte.push_back(umwandeln(op.arg(i), sig.parameter[size_t(i)].typ));
    // The call object refers to werte rather than copying it, so what the body stores with
    // setzen() is found in the same vector by the loop below.
    Aufruf aufruf(*lauf, werte, &sig);
    const formula::Variant ergebnis = e.funktion.koerper(aufruf);
    for (int i = 0; i < n; ++i) {
        const SignaturParameter &p = sig.parameter[size_t(i)];
        if (p.var)
            op.arg(i) = zurueck(werte[size_t(i)], p.typ);
    }
    if (sig.istFunktion && op.Dest)
        *op.Dest = zurueck(ergebnis, sig.ergebnis);
}

} // namespace skriptbruecke

// The cache key is the address of the text, not its content, so the pointer must keep naming the
// same unchanged text. Failed parses are stored as well, which limits the warning to one per
// address.
const Signatur *SignaturVon(const Funktion &funktion)
{
    // Read once per text; the texts are the entries' own literals.
    static std::map<const char *, std::optional<Signatur>> gelesen;
    auto it = gelesen.find(funktion.signatur);
    if (it == gelesen.end()) {
        QString fehler;
        std::optional<Signatur> s = Signatur::lesen(QString::fromUtf8(funktion.signatur), &fehler);
        if (!s)
            qWarning().noquote() << funktion.name << fehler;
        it = gelesen.emplace(funktion.signatur, std::move(s)).first;
    }
    return it->second ? &*it->second : nullptr;
}

void FunktionenEinsetzen(formula::TEPRegFuncs &regs, Lauf &lauf)
{
    FunktionenEinsetzen(regs, lauf, Funktionen());
}

void FunktionenEinsetzen(formula::TEPRegFuncs &regs, Lauf &lauf, const std::vector<Funktion> &funktionen)
{
    formula::TFuncStringList &liste = regs.RegFuncs();
    const std::shared_ptr<Lauf *> anker = lauf.anker();
    for (const Funktion &f : funktionen) {
        const Signatur *sig = SignaturVon(f);
        if (!sig)
            continue;
        // The closure below takes this entry and the anchor by value. It may therefore outlive
        // both the list being walked and the run, and then ends in the "beendet" message.
        const skriptbruecke::Eintrag e{f, sig};
        formula::TMathFunc aufruf = [e, anker](formula::TParserOperation &op) {
            skriptbruecke::aufrufen(op, e, anker);
        };
        const QString name = QString::fromUtf8(f.name);
        const QString beschreibung = QString::fromUtf8(f.signatur);
        if (formula::TFuncObj *da = liste.Find(name)) {
            // The program's function wins over a built-in of the same name, and a second run on the
            // same renderer takes over the entries of the first.
            da->SetRawImplementation(std::move(aufruf), nullptr, sig->anzahl(), false);
            da->Descr = beschreibung;
            da->FuncCategory = formula::fct_Custom;
            da->Group = formula::grpNone;
        } else {
            liste.AddFuncObject(name, std::move(aufruf), sig->anzahl(), beschreibung, formula::fct_Custom);
        }
    }
}

} // namespace reports::skript
