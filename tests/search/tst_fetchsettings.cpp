#include "search/fetchsettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Settings with one value changed.
using Change = std::function<void(FetchSettings &)>;
} // namespace

Q_DECLARE_METATYPE(Change)

class TestFetchSettings : public QObject
{
    Q_OBJECT

private slots:
    void refusesValuesAtTheirField_data()
    {
        using namespace FetchSettingsKey;
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("key"); // empty: accepted
        const auto row = [](const char *name, Change change, const char *key) {
            QTest::newRow(name) << change << QString::fromLatin1(key);
        };
        row(
            "defaults", [](FetchSettings &) {}, "");
        row(
            "no pause", [](FetchSettings &s) { s.pacing.intervalMs = 0; }, "");
        row(
            "negative interval", [](FetchSettings &s) { s.pacing.intervalMs = -1; }, kInterval);
        row(
            "jitter over 100", [](FetchSettings &s) { s.pacing.jitterPercent = 101; }, kJitter);
        row(
            "no thread", [](FetchSettings &s) { s.pacing.maxLinesInFlight = 0; }, kThreads);
        row(
            "no retries", [](FetchSettings &s) { s.retries = 0; }, "");
        row(
            "negative retries", [](FetchSettings &s) { s.retries = -1; }, kRetries);
        row(
            "zero time-out", [](FetchSettings &s) { s.timeoutSeconds = 0; }, kTimeout);
        row(
            "empty agent", [](FetchSettings &s) { s.mobileAgent = QStringLiteral(" "); }, kMobileAgent);
        row(
            "agent with a line break",
            [](FetchSettings &s) { s.desktopAgent = QStringLiteral("a\r\nX-Injected: 1"); }, kDesktopAgent);
        row(
            "list without proxies", [](FetchSettings &s) { s.proxyMode = ProxyMode::List; }, kProxies);
        row(
            "socks with user",
            [](FetchSettings &s) {
                s.proxyMode = ProxyMode::List;
                s.proxies = QStringList{QStringLiteral("socks5h://u:p%40ss@proxy.example:1080")};
            },
            "");
    }

    void refusesValuesAtTheirField()
    {
        QFETCH(Change, change);
        QFETCH(QString, key);
        FetchSettings settings;
        change(settings);
        const QList<SettingsProblem> problems = validateFetchSettings(settings);
        QCOMPARE(problems.isEmpty() ? QString() : problems.first().key, key);
    }

    void readsProxyAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("usable");
        QTest::newRow("http") << QStringLiteral("http://10.0.0.1:3128") << true;
        QTest::newRow("https with user") << QStringLiteral("https://user:secret@proxy.example:443") << true;
        QTest::newRow("socks5h") << QStringLiteral("socks5h://127.0.0.1:1080") << true;
        QTest::newRow("trailing slash") << QStringLiteral("http://proxy.example:8080/") << true;
        QTest::newRow("no scheme") << QStringLiteral("proxy.example:8080") << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://proxy.example:21") << false;
        QTest::newRow("socks5 resolving locally") << QStringLiteral("socks5://proxy.example:1080") << false;
        QTest::newRow("no port") << QStringLiteral("http://proxy.example") << false;
        QTest::newRow("no host") << QStringLiteral("http://:8080") << false;
        QTest::newRow("path") << QStringLiteral("http://proxy.example:8080/pac") << false;
        QTest::newRow("blank inside") << QStringLiteral("http://proxy example:8080") << false;
    }

    void readsProxyAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, usable);
        QCOMPARE(proxyAddressProblem(address).isEmpty(), usable);
    }

    void savedSettingsReadBackAndRefusedOnesAreNeverStored()
    {
        QTemporaryDir dir;
        QSettings store(dir.filePath(QStringLiteral("s.conf")), QSettings::IniFormat);
        FetchSettings settings;
        settings.pacing = {250, 0, 5};
        settings.retries = 0;
        settings.proxyMode = ProxyMode::List;
        settings.proxies = proxyLines(QStringLiteral(" http://a.example:1 \n\nsocks5h://b.example:2\n"));
        settings.insecure = true;
        settings.connectTimeoutSeconds = 3;
        settings.timeoutSeconds = 4;
        settings.linkTimeoutSeconds = 5;
        settings.desktopAgent = QStringLiteral("Desk/1");
        settings.mobileAgent = QStringLiteral("Mobile/1");
        QVERIFY(saveFetchSettings(store, settings));
        QCOMPARE(loadFetchSettings(store), settings);

        FetchSettings refused = settings;
        refused.pacing.intervalMs = -5;
        QVERIFY(!saveFetchSettings(store, refused));
        QCOMPARE(loadFetchSettings(store), settings);
    }

    // A file edited by hand: every value that cannot be used is refused with
    // its key and value and reads as its default; a refused proxy list leaves
    // a list of no proxy, never "no proxy".
    void unusableStoredValuesReadAsDefaults_data()
    {
        using namespace FetchSettingsKey;
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QStringList>("refused"); // keys, in order
        QTest::addColumn<QString>("value");       // the first refused value as named
        QTest::addColumn<Change>("expected");     // from the defaults
        const auto map = [](std::initializer_list<std::pair<const char *, QVariant>> values) {
            QVariantMap stored;
            for (const auto &value : values)
                stored.insert(QLatin1String(value.first), value.second);
            return stored;
        };
        const auto keys = [](std::initializer_list<const char *> names) {
            QStringList list;
            for (const char *name : names)
                list.append(QLatin1String(name));
            return list;
        };
        const Change none = [](FetchSettings &) {};
        const Change noProxyAtAll = [](FetchSettings &s) { s.proxyMode = ProxyMode::List; };
        QTest::newRow("hand-edited numbers and list")
            << map({{kInterval, QStringLiteral("-3")},
                    {kThreads, QStringLiteral("many")},
                    {kProxyMode, QStringLiteral("list")},
                    {kProxies, QStringList{QStringLiteral("nonsense")}}})
            << keys({kInterval, kThreads, kProxies}) << QStringLiteral("-3") << noProxyAtAll;
        QTest::newRow("interval beyond int") << map({{kInterval, QStringLiteral("1000000000000")}})
                                             << keys({kInterval}) << QStringLiteral("1000000000000") << none;
        QTest::newRow("time-out 0") << map({{kTimeout, QStringLiteral("0")}}) << keys({kTimeout})
                                    << QStringLiteral("0") << none;
        QTest::newRow("number read as a list")
            << map({{kRetries, QStringList{QStringLiteral("1"), QStringLiteral("2")}}}) << keys({kRetries})
            << QStringLiteral("1, 2") << none;
        QTest::newRow("agent with a line break")
            << map({{kMobileAgent, QStringLiteral("M/1\nX-Injected: 1")}}) << keys({kMobileAgent})
            << QStringLiteral("M/1\nX-Injected: 1") << none;
        QTest::newRow("insecure=no") << map({{kInsecure, QStringLiteral("no")}}) << QStringList() << QString()
                                     << none;
        QTest::newRow("insecure=On") << map({{kInsecure, QStringLiteral("On")}}) << QStringList() << QString()
                                     << Change([](FetchSettings &s) { s.insecure = true; });
        QTest::newRow("insecure=maybe") << map({{kInsecure, QStringLiteral("maybe")}}) << keys({kInsecure})
                                        << QStringLiteral("maybe") << none;
        QTest::newRow("unknown proxy mode")
            << map({{kProxyMode, QStringLiteral("lsit")}, {kProxies, QStringLiteral("http://a.example:1")}})
            << keys({kProxyMode}) << QStringLiteral("lsit") << noProxyAtAll;
        QTest::newRow("bad line, password masked")
            << map({{kProxyMode, QStringLiteral("list")},
                    {kProxies, QStringList{QStringLiteral("http://a.example:1"),
                                           QStringLiteral("socks5h://u:secret@b.example")}}})
            << keys({kProxies}) << QStringLiteral("socks5h://u:***@b.example") << noProxyAtAll;
        QTest::newRow("bad line of an unused list")
            << map({{kProxyMode, QStringLiteral("none")}, {kProxies, QStringLiteral("b.example:8080")}})
            << keys({kProxies}) << QStringLiteral("b.example:8080") << none;
        QTest::newRow("list mode without a list")
            << map({{kProxyMode, QStringLiteral("list")}}) << keys({kProxies}) << QString() << noProxyAtAll;
    }

    void unusableStoredValuesReadAsDefaults()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QStringList, refused);
        QFETCH(Change, expected);
        QTemporaryDir dir;
        QSettings store(dir.filePath(QStringLiteral("s.conf")), QSettings::IniFormat);
        for (auto value = stored.cbegin(); value != stored.cend(); ++value)
            store.setValue(value.key(), value.value());
        const StoredFetchSettings read = readFetchSettings(store);
        QStringList keys;
        for (const SettingsProblem &problem : read.refused)
            keys.append(problem.key);
        QCOMPARE(keys, refused);
        if (!refused.isEmpty())
            QTEST(read.refused.first().value, "value");
        FetchSettings settings;
        expected(settings);
        QCOMPARE(read.settings, settings);
        QVERIFY(read.unreadable.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFetchSettings)
#include "tst_fetchsettings.moc"
