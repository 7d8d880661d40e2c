/*
 * Builds the error window: a read-only yellow text with the message, a bold warning that shows
 * only for a critical error, a link-styled label that copies the plain text, and a close button.
 * Every way of closing goes through reject, which asks the application to stop when the message is
 * critical. The event filter on the text and the label makes the label clickable and keeps the
 * focus off the text.
 */
#include "ui/ErrorMessageBox.h"

#include "core/Application.h"
#include "core/Messages.h"
#include "ui/OutilsEcran.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TfErrorMessageBox::TfErrorMessageBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("fErrorMessageBox"));
    setWindowTitle(QStringLiteral("Message d'erreur"));
    construire();
    // The size is fixed after the layout has been built.
    setFixedSize(520, 300);
}

void TfErrorMessageBox::construire() {
    rtfMessage = new QTextEdit(this);
    rtfMessage->setObjectName(QStringLiteral("rtfMessage"));
    rtfMessage->setReadOnly(true);
    rtfMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rtfMessage->setStyleSheet(QStringLiteral("QTextEdit { background-color: #FFFFE1; }"));
    rtfMessage->installEventFilter(this);

    lCritique = new QLabel(QStringLiteral("L'application va être arrêtée !"), this);
    lCritique->setObjectName(QStringLiteral("lCritique"));
    QFont gras = lCritique->font();
    gras.setBold(true);
    lCritique->setFont(gras);
    lCritique->hide();

    urlCopier = new QLabel(QStringLiteral("Copier le message dans le presse papier"), this);
    urlCopier->setObjectName(QStringLiteral("urlCopier"));
    urlCopier->setStyleSheet(QStringLiteral("QLabel { color: blue; text-decoration: underline; }"));
    urlCopier->setCursor(Qt::PointingHandCursor);
    urlCopier->installEventFilter(this);

    bClose = new QPushButton(QStringLiteral("&Fermer"), this);
    bClose->setObjectName(QStringLiteral("bClose"));
    bClose->setDefault(true);
    connect(bClose, &QPushButton::clicked, this, &TfErrorMessageBox::reject);

    auto* bas = new QHBoxLayout;
    bas->addWidget(urlCopier);
    bas->addStretch();
    bas->addWidget(bClose);
    auto* l = new QVBoxLayout(this);
    l->addWidget(rtfMessage, 1);
    l->addWidget(lCritique);
    l->addLayout(bas);
}

void TfErrorMessageBox::DefinirMessage(const QString& message, bool critique) {
    ChaineVersRtf(rtfMessage, message);
    // Kept for reject; a later DefinirMessage can change it.
    m_critique = critique;
    lCritique->setVisible(critique);
}

void TfErrorMessageBox::CopierMessage() {
    if (QClipboard* pressePapier = QGuiApplication::clipboard())
        pressePapier->setText(rtfMessage->toPlainText());
}

// "&Fermer", Escape and the window's closing all end here: a critical error stops the program.
void TfErrorMessageBox::reject() {
    if (m_critique)
        Application::demanderArret();
    QDialog::reject();
}

bool TfErrorMessageBox::eventFilter(QObject* objet, QEvent* evenement) {
    // The label is plain text styled as a link, so its click comes through this filter: only a
    // left-button release copies, and the event is consumed.
    if (objet == urlCopier && evenement->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(evenement)->button() == Qt::LeftButton) {
        CopierMessage();
        return true;
    }
    // The message is only read: the focus goes on to "&Fermer".
    if (objet == rtfMessage && evenement->type() == QEvent::FocusIn)
        bClose->setFocus();
    return QDialog::eventFilter(objet, evenement);
}
