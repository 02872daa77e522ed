#include "uebernahme.h"

#include "anweisung.h"
#include "eingabe.h"
#include "schema.h"
#include "startzustand.h"
#include "verbindung.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <array>

namespace lookup {

namespace {

bool hatWert(const QVariant& v) {
    return v.isValid() && !v.isNull();
}

// Text of a field into a box; a null field leaves the box as it was.
void setzeText(QLineEdit* box, const QVariant& v) {
    if (box && hatWert(v))
        box->setText(v.toString());
}

// A yes/no field: true is any non-zero number (stored as -1).
bool istWahr(const QVariant& v) {
    return hatWert(v) && v.toLongLong() != 0;
}

// The address of a client (prefix A_) or a tenant (M_) in the order of its five boxes.
constexpr std::array<const char*, 5> kAdresse = {"Name", "Wohnort", "Strasse", "Hausnummer",
                                                 "Telefon"};

QString adressfeld(const char* praefix, size_t i) {
    return QLatin1String(praefix) + QLatin1String(kAdresse[i]);
}

template <size_t N>
void setzeAdresse(const std::array<QLineEdit*, N>& boxen, const char* praefix, const Datensatz& z) {
    for (size_t i = 0; i < kAdresse.size(); ++i)
        setzeText(boxen[i], z.value(adressfeld(praefix, i)));
}

} // namespace

QString kurzesDatum(const QVariant& wert) {
    const QString text = wert.toString();
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : text;
}

void uebernimmAuftraggeber(const Datensatz& k, Eingabe& e) {
    setzeAdresse(e.Text1, "A_", k);
    const QVariant id = k.value(QStringLiteral("A_ID"));
    if (hatWert(id))
        e.Text1[5]->setText(QString::number(id.toLongLong()));
    // Private person when true; firm when false or empty.
    if (istWahr(k.value(QStringLiteral("A_Privat"))))
        e.Option1[0]->setChecked(true);
    else
        e.Option1[1]->setChecked(true);
}

void DsMieterSuchen(const QVariant& aId, Eingabe& e) {
    if (!hatWert(aId))
        return;
    Verbindung v(global().DbPfad);
    if (!v.ok())
        return;
    // The fields the client take-over reads: the address, A_ID and A_Privat.
    QStringList felder;
    for (size_t i = 0; i < kAdresse.size(); ++i)
        felder << adressfeld("A_", i);
    felder << QStringLiteral("A_ID") << QStringLiteral("A_Privat");
    QStringList spalten;
    for (const QString& f : std::as_const(felder))
        spalten << schema::q(f);
    Anweisung a(v, QStringLiteral("SELECT %1 FROM %2 WHERE \"A_ID\" = ? ORDER BY %3 LIMIT 1")
                       .arg(spalten.join(QStringLiteral(", ")), schema::q(global().TabAuftraggeber),
                            v.schluessel()));
    a.binde(1, aId);
    if (!a.schritt())
        return;
    Datensatz kunde;
    for (int i = 0; i < felder.size(); ++i)
        kunde.insert(felder[i], a.wert(i));
    uebernimmAuftraggeber(kunde, e);
}

void uebernimmAuftrag(const Datensatz& z, Eingabe& e) {
    // 1. client
    DsMieterSuchen(z.value(QStringLiteral("A_ID")), e);
    // 2. tenant
    setzeAdresse(e.Text2, "M_", z);
    // 3. place: 1 Innen, 2 Aussen, 3 Nicht bekannt; anything else leaves the options
    const QVariant ort = z.value(QStringLiteral("Innen/Aussen"));
    if (hatWert(ort)) {
        bool ok = false;
        const qlonglong n = ort.toLongLong(&ok);
        if (ok && n >= 1 && n <= 3)
            e.OptOrt[size_t(n)]->setChecked(true);
    }
    // 4. vacant-flat contact
    setzeText(e.Text3[0], z.value(QString::fromUtf8("L_Schlüssel")));
    setzeText(e.Text3[1], z.value(QStringLiteral("L_Wohnung")));
    setzeText(e.Text3[2], z.value(QStringLiteral("L_Tel")));
    // 5. by phone
    const QVariant tel = z.value(QStringLiteral("Telefonisch"));
    if (hatWert(tel))
        (istWahr(tel) ? e.OptTel[0] : e.OptTel[1])->setChecked(true);
    // 6. dates
    setzeText(e.Text3[3], z.value(QStringLiteral("MessenAm")));
    setzeText(e.Text3[4], z.value(QStringLiteral("AuftragVom")));
    const QVariant am = z.value(QStringLiteral("AustauschAm"));
    if (hatWert(am))
        e.Text3[5]->setText(kurzesDatum(am));
    // 7. tub proposal, exchange time, remarks (the combo boxes take any text)
    const QVariant wanne = z.value(QStringLiteral("Wannenvorschlag"));
    if (hatWert(wanne))
        e.CmbWanVor->setEditText(wanne.toString());
    const QVariant ab = z.value(QStringLiteral("AustauschAb"));
    if (hatWert(ab))
        e.CmbAusAb->setEditText(ab.toString());
    const QVariant bem = z.value(QStringLiteral("BemErkung"));
    if (hatWert(bem)) {
        QString text = bem.toString();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        e.rtbBemerkung->setPlainText(text);
    }
    // 8. vacant flat ticked when a contact box holds text; never unticked here
    if (!e.Text3[0]->text().isEmpty() || !e.Text3[1]->text().isEmpty() ||
        !e.Text3[2]->text().isEmpty())
        e.ChkLeerwohnung->setChecked(true);
    // 9. protective earth: exactly the box of its value; empty unticks all three
    const QVariant schutz = z.value(QStringLiteral("Schutz"));
    for (int k = 1; k <= 3; ++k)
        e.ChkSchutz[size_t(k)]->setChecked(hatWert(schutz) && schutz.toLongLong() == k);
}

} // namespace lookup
