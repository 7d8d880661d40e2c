#include "core/CConnexion.h"

#include <QUuid>

TCConnexion::TCConnexion()
    : m_params(std::make_unique<TCCnxParam>()),
      m_nomConnexion(QStringLiteral("tavadmin-") + QUuid::createUuid().toString(QUuid::Id128)) {}

TCConnexion::~TCConnexion() {
    m_commande.reset();
    if (m_base.isValid()) {
        m_base.close();
        m_base = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_nomConnexion);
    }
}
