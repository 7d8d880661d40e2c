/*
 * The card holder's PIN dialog. It takes the code in a masked field, accepts it only when it is
 * longer than three characters, and stores it as bytes from Cp1252::encoder, which
 * DemanderCodePorteur hands to the reader. Each copy of the typed text is overwritten and then
 * cleared once used, and stored bytes that were never taken are zeroed on destruction.
 */
#include "ui/CodePorteur.h"

#include "platform/Cp1252.h"
#include "users/api_lec.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace {
void Effacer(QString& texte) {
    // Writes zeros over the characters before clearing the string.
    texte.fill(QChar(0));
    texte.clear();
}
} // namespace

TfCodePorteur::TfCodePorteur(const QString& essais, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfCodePorteur"));
    setWindowTitle(QStringLiteral("CPS - Code porteur"));
    setFont(QFont(QStringLiteral("Tahoma"), 12));
    setFixedSize(270, 150);
    m_invite = new QLabel(TexteInvite(essais), this);
    m_invite->setObjectName(QStringLiteral("lblCodePorteur"));
    // The dialog keeps its fixed size: a long count goes to a second line.
    m_invite->setWordWrap(true);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("edtCodePorteur"));
    m_code->setEchoMode(QLineEdit::Password);
    m_code->setFont(QFont(QStringLiteral("Tahoma"), 14));
    // The mask character "¤" (U+00A4).
    m_code->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 164; }"));
    m_valider = new QPushButton(QStringLiteral(">>"), this);
    m_valider->setObjectName(QStringLiteral("btnCodePorteur"));
    m_valider->setAutoDefault(false);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(m_code, 1);
    ligne->addWidget(m_valider);
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(m_invite);
    colonne->addLayout(ligne);
    connect(m_code, &QLineEdit::returnPressed, this, &TfCodePorteur::Soumettre);
    connect(m_valider, &QPushButton::clicked, this, &TfCodePorteur::Soumettre);
    m_code->setFocus();
}

TfCodePorteur::~TfCodePorteur() {
    if (!m_accepte.isEmpty())
        std::memset(m_accepte.data(), 0, size_t(m_accepte.size()));
}

QString TfCodePorteur::TexteInvite(const QString& essais) {
    // No counter given back counts as the first try.
    if (essais.isEmpty() || essais == QLatin1String("0"))
        return QStringLiteral("Code porteur - première tentative");
    return QStringLiteral("Code porteur - ") + essais.left(1) +
           QStringLiteral(" tentative(s) sur 3");
}

void TfCodePorteur::Soumettre() {
    QString texte = m_code->text();
    // Four characters or more are accepted: "1234" passes, while "123" turns the field red.
    if (texte.size() > 3) {
        m_accepte = Cp1252::encoder(texte);
        Effacer(texte);
        m_code->clear();
        accept();
        return;
    }
    Effacer(texte);
    m_code->setStyleSheet(
        QStringLiteral("QLineEdit { lineedit-password-character: 164; background-color: red; }"));
    // The red background lasts one second; the timer is tied to m_code, so it does not fire once
    // the field is gone.
    QTimer::singleShot(1000, m_code, [this] {
        m_code->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 164; }"));
    });
    m_code->setFocus();
}

QByteArray TfCodePorteur::PrendreCode() {
    // After the move, the member is reset, so the destructor finds nothing left to clear.
    QByteArray code = std::move(m_accepte);
    m_accepte = QByteArray();
    return code;
}

bool DemanderCodePorteur(TApiLec& lecteur, QWidget* parent) {
    TfCodePorteur dlg(lecteur.Essais(), parent);
    // Cancelling or closing returns false and leaves the reader's code unchanged.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    lecteur.DefinirCodePorteur(dlg.PrendreCode());
    return true;
}
