#include "update/installer_system.h"
#include "update/update_controller.h"
#include "update/update_network.h"

#include <QFile>
#include <QStringList>

#include <memory>

// The update site of this build, set in CMakeLists.txt.
#if !defined(VARNEL_UPDATE_HOST) || !defined(VARNEL_UPDATE_SIGNER) || !defined(VARNEL_UPDATE_DOWNLOAD_PAGE)
#error "the update site is set by the build (VARNEL_UPDATE_HOST, VARNEL_UPDATE_SIGNER, VARNEL_UPDATE_DOWNLOAD_PAGE)"
#endif

namespace {

// The processes the platform's installer steps start; the platform holds the steps, this holds
// their runner for the life of the program.
class ProgramUpdatePlatform : public QtUpdatePlatform {
public:
    ProgramUpdatePlatform(Scheduler& scheduler, UpdateSite site, std::unique_ptr<QtProcessRunner> processes)
        : QtUpdatePlatform(scheduler, site, installerSystemForThisPlatform(*processes, site.signer)),
          processes_(std::move(processes))
    {
    }
    ~ProgramUpdatePlatform() override = default;

private:
    std::unique_ptr<QtProcessRunner> processes_;
};

} // namespace

std::unique_ptr<UpdateController> UpdateController::forProgram(Scheduler& scheduler, PreferencesStore& preferences,
                                                               int runningBuild)
{
    UpdateSite site{QStringLiteral(VARNEL_UPDATE_HOST), -1, QStringLiteral(VARNEL_UPDATE_SIGNER),
                    QUrl(QStringLiteral(VARNEL_UPDATE_DOWNLOAD_PAGE))};
    bool testMode = false;
    std::optional<QString> testManifest;
    QStringList extraAuthorities;
#ifdef VARNEL_UPDATE_TEST_MODE
    // Test builds only. QV_UPDATE_TEST: a local manifest file (installers may then be local files,
    // and every manifest build counts as newer). QV_UPDATE_TEST_HOST: host[:port] of a test update
    // site, QV_UPDATE_TEST_CA: a PEM file of a further certificate authority to trust for it.
    if (const QString path = qEnvironmentVariable("QV_UPDATE_TEST"); !path.isEmpty()) {
        testMode = true;
        testManifest = path;
    }
    if (const QString host = qEnvironmentVariable("QV_UPDATE_TEST_HOST"); !host.isEmpty()) {
        testMode = true;
        const qsizetype colon = host.lastIndexOf(u':');
        site.host = colon < 0 ? host : host.left(colon);
        site.port = colon < 0 ? -1 : host.mid(colon + 1).toInt();
    }
    if (const QString ca = qEnvironmentVariable("QV_UPDATE_TEST_CA"); !ca.isEmpty())
        extraAuthorities << ca;
#endif
    auto platform =
        std::make_unique<ProgramUpdatePlatform>(scheduler, site, std::make_unique<QtProcessRunner>(scheduler));
    if (testManifest)
        platform->setTestManifest(*testManifest);
    platform->setExtraAuthorities(extraAuthorities);
    return std::make_unique<UpdateController>(std::move(platform), scheduler, preferences, runningBuild, testMode);
}
