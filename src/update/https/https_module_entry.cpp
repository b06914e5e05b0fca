/*
 * Makes the HTTPS client behind a function with C linkage, so that it can be resolved by its plain
 * name at run time.
 */
#include "update/https/qt_https_client.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

#include <optional>
#include <type_traits>

// What the program calls after opening the network module (https_module.cpp in the update library).
extern "C" Q_DECL_EXPORT HttpsClient* varnel_new_https_client(Scheduler* scheduler, const char* const* extraAuthorityFiles)
{
    std::optional<QSslConfiguration> tls;
    // Without extra files tls stays unset, which leaves the default configuration to the client's
    // first get.
    if (extraAuthorityFiles && *extraAuthorityFiles) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // Starts from the default authorities, because setCaCertificates replaces the whole list.
        QList<QSslCertificate> authorities = config.caCertificates();
        for (const char* const* file = extraAuthorityFiles; *file; ++file)
            authorities += QSslCertificate::fromPath(QString::fromLocal8Bit(*file), QSsl::Pem);
        config.setCaCertificates(authorities);
        tls = config;
    }
    // The caller owns the client.
    return new QtHttpsClient(*scheduler, std::move(tls));
}

static_assert(std::is_same_v<decltype(&varnel_new_https_client), NewHttpsClient>,
              "the entry point has the type the program calls it by");
