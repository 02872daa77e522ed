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

} // namespace

QString kurzesDatum(const QVariant& wert) {
    const QString text = wert.toString();
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : text;
}

void uebernimmAuftraggeber(const Datensatz& k, Eingabe& e) {
    setzeText(e.Text1[0], k.value(QStringLiteral("A_Name")));
    setzeText(e.Text1[1], k.value(QStringLiteral("A_Wohnort")));
    setzeText(e.Text1[2], k.value(QStringLiteral("A_Strasse")));
    setzeText(e.Text1[3], k.value(QStringLiteral("A_Hausnummer")));
    setzeText(e.Text1[4], k.value(QStringLiteral("A_Telefon")));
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
    Anweisung a(v.handle(),
                QStringLiteral("SELECT \"A_Name\", \"A_Wohnort\", \"A_Strasse\", "
                               "\"A_Hausnummer\", \"A_Telefon\", \"A_ID\", \"A_Privat\" FROM %1 "
                               "WHERE \"A_ID\" = ? ORDER BY rowid LIMIT 1")
                    .arg(schema::q(global().TabAuftraggeber)));
    a.binde(1, aId);
    if (!a.schritt())
        return;
    static const char* const felder[] = {"A_Name",    "A_Wohnort", "A_Strasse", "A_Hausnummer",
                                         "A_Telefon", "A_ID",      "A_Privat"};
    Datensatz kunde;
    for (int i = 0; i < 7; ++i)
        kunde.insert(QString::fromLatin1(felder[i]), a.wert(i));
    uebernimmAuftraggeber(kunde, e);
}

void uebernimmAuftrag(const Datensatz& z, Eingabe& e) {
    // 1. client
    DsMieterSuchen(z.value(QStringLiteral("A_ID")), e);
    // 2. tenant
    setzeText(e.Text2[0], z.value(QStringLiteral("M_Name")));
    setzeText(e.Text2[1], z.value(QStringLiteral("M_Wohnort")));
    setzeText(e.Text2[2], z.value(QStringLiteral("M_Strasse")));
    setzeText(e.Text2[3], z.value(QStringLiteral("M_Hausnummer")));
    setzeText(e.Text2[4], z.value(QStringLiteral("M_Telefon")));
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
