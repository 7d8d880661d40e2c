#pragma once

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>

// A check box whose long caption wraps with the page's width: the box without text and, beside
// it, a label that toggles it when clicked.
class TLibelleCase : public QLabel {
public:
    TLibelleCase(const QString& texte, QCheckBox* caseACocher, QWidget* parent)
        : QLabel(texte, parent), m_case(caseACocher) {
        setWordWrap(true);
        setBuddy(caseACocher);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && m_case->isEnabled())
            m_case->click();
    }

private:
    QCheckBox* m_case;
};

inline QCheckBox* CaseLongue(QWidget* parent, QBoxLayout* disposition, const char* nom,
                             const QString& texte) {
    auto* c = new QCheckBox(parent);
    c->setObjectName(QString::fromLatin1(nom));
    c->setAccessibleName(texte);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(c, 0, Qt::AlignTop);
    ligne->addWidget(new TLibelleCase(texte, c, parent), 1);
    disposition->addLayout(ligne);
    return c;
}
