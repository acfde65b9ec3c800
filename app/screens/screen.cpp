/*
 * Keeps the cells of a screen twice: a list per layout in m_cells, and four slots in m_resource
 * that are filled from the layout on show and drive the resource0..3 signals. Cells restored from
 * storage carry ids and turn into resources when first asked for. After Show and
 * initBrowserInstances, startBrowserInstance starts a pane, whose window report reaches the view
 * through paneReady. Destroy does not block until the browsers end: m_ending counts them, and pane
 * starts made meanwhile queue in m_afterEnding until panesEnded runs them.
 */
#include "screen.h"
#include "logscreens.h"

#include "browserinstance.h"
#include <QWindow>

#include "databasewrapper.h"
#include "filesystemutil.h"
#include "modelhost.h"
#include "processutil.h"
#include "screenlayout.h"
#include "screenview.h"
#include "systemvars.h"
#include "util.h"
#include "workspacebase.h"

#include <QCoreApplication>
#include <QMetaEnum>

#include <memory>
#include <QtDebug>

namespace {
// Cell lists in declaration order of the layouts a screen holds.
const char* const kCellLayouts[] = {"single",   "four",        "twoh",       "twov",
                                    "threetop", "threebottom", "threeright", "threeleft"};
} // namespace

Screen::Screen(ModelHost* host, QObject* parent)
    : BrowserInstanceBase(parent)
    , m_currentLayout(QStringLiteral("single"))
    , m_host(host)
{
    // Each layout gets its full number of cells up front, so later code only checks an index
    // against the list size. A default cell counts as found, hence known to be empty.
    for (const char* name : kCellLayouts) {
        const QString layout = QString::fromLatin1(name);
        m_cells.insert(layout, QVector<Cell>(cellCount(layout)));
    }
}

Screen::~Screen()
{
    // The window is not a child: it must not outlive the screen it shows.
    if (m_window)
        delete m_window.data();
}

QStringList Screen::layoutNames()
{
    QStringList names;
    const QMetaEnum meta = QMetaEnum::fromType<ScreenLayout::ScreenLayoutType>();
    for (int i = 0; i < meta.keyCount(); ++i)
        names << QString::fromLatin1(meta.key(i));
    return names;
}

int Screen::cellCount(const QString& layout)
{
    bool ok = false;
    const int value =
        QMetaEnum::fromType<ScreenLayout::ScreenLayoutType>().keyToValue(layout.toLatin1().constData(), &ok);
    if (!ok || layout.isEmpty())
        return 0;
    switch (static_cast<ScreenLayout::ScreenLayoutType>(value)) {
    case ScreenLayout::single:
        return 1;
    case ScreenLayout::four:
        return 4;
    case ScreenLayout::twoh:
    case ScreenLayout::twov:
        return 2;
    default:
        return 3;
    }
}

void Screen::setScreenListExpanded(bool expanded)
{
    if (m_screenListExpanded == expanded)
        return;
    m_screenListExpanded = expanded;
    emit screenListExpandedChanged();
}

void Screen::setIsSaved(bool saved)
{
    if (m_isSaved == saved)
        return;
    m_isSaved = saved;
    emit isSavedChanged();
}

// The layout signal comes last, so its receivers find the slots filled. A smaller layout leaves
// the higher slots as they were: going from four to twoh rewrites slots 0 and 1 only.
void Screen::setCurrentLayout(const QString& name)
{
    m_currentLayout = name;
    const auto it = m_cells.constFind(name);
    if (it != m_cells.constEnd()) {
        for (int i = 0; i < it->size() && i < 4; ++i)
            setCurrentCell(i, it->at(i));
    }
    emit currentLayoutChanged();
}

void Screen::setLogoType(int type)
{
    if (m_logoType == type)
        return;
    m_logoType = type;
    emit logoTypeChanged();
}

// Changes the slot only. The stored cell in m_cells stays, so the next setCurrentLayout copies it
// over the slot again.
void Screen::setResource0(Resource* resource)
{
    setResourceAt(0, resource);
}
void Screen::setResource1(Resource* resource)
{
    setResourceAt(1, resource);
}
void Screen::setResource2(Resource* resource)
{
    setResourceAt(2, resource);
}
void Screen::setResource3(Resource* resource)
{
    setResourceAt(3, resource);
}

Resource* Screen::resourceAt(int index) const
{
    return currentResource(qBound(0, index, 3));
}

Screen::Cell Screen::cellOf(Resource* resource)
{
    Cell cell;
    cell.resource = resource;
    if (resource) {
        cell.id = resource->id();
        cell.workspace = resource->workspace();
    }
    return cell;
}

// Two found cells match by pointer, so a freed resource equals an empty cell; two pending ones
// match by id. A found and a pending cell never match, even for the same id, and so count as a
// change.
bool Screen::Cell::sameAs(const Cell& other) const
{
    if (found && other.found)
        return resource.data() == other.resource.data();
    return !found && !other.found && id == other.id;
}

Resource* Screen::lookUp(Cell& cell) const
{
    if (cell.found)
        return cell.resource.data();
    Resource* resource = nullptr;
    if (WorkspaceBase* workspace = cell.workspace.data()) {
        // Not read yet is no answer: found stays false, so the cell is searched again at the next
        // ask.
        if (!workspace->resourcesRead())
            return nullptr;
        resource = qobject_cast<Resource*>(Util::findObjectById(cell.id, workspace->resources()));
    }
    // Moved to another list since it was stored: that list has been read.
    if (!resource && m_host)
        resource = m_host->findShownResource(cell.id);
    cell.resource = resource;
    // Set even when nothing turned up: from then on the cell reads as empty and neither the
    // workspace nor the host is searched again.
    cell.found = true;
    return resource;
}

// Looks a pending slot up on first read, hence the mutable members. The slot is a copy, so the
// stored cell is looked up separately. The index must be 0 to 3, as it is not clamped here.
Resource* Screen::currentResource(int index) const
{
    Cell& cell = m_resource[index];
    if (cell.found)
        return cell.resource.data();
    Resource* resource = lookUp(cell);
    if (resource) {
        // Found now: its loss is told as a change, as for a cell set directly.
        auto* self = const_cast<Screen*>(this);
        disconnect(m_resourceWatch[index]);
        m_resourceWatch[index] =
            connect(resource, &QObject::destroyed, self, [self, index]() { self->emitResourceChanged(index); });
    }
    return resource;
}

void Screen::setResourceAt(int index, Resource* resource)
{
    setCurrentCell(index, cellOf(resource));
}

// Clamps the index to 0..3 and sends nothing for an equal cell. The watch on the former resource
// is cut, or its later end would be reported for a slot that no longer holds it. A pending cell
// gets its watch in currentResource.
void Screen::setCurrentCell(int index, const Cell& cell)
{
    const int i = qBound(0, index, 3);
    if (m_resource[i].sameAs(cell))
        return;
    m_resource[i] = cell;
    // A resource freed elsewhere (a reload of its workspace) reads as none at
    // once; the signal lets the interface follow.
    disconnect(m_resourceWatch[i]);
    if (cell.found && cell.resource)
        m_resourceWatch[i] =
            connect(cell.resource.data(), &QObject::destroyed, this, [this, i]() { emitResourceChanged(i); });
    emitResourceChanged(i);
}

void Screen::emitResourceChanged(int i)
{
    switch (i) {
    case 0:
        emit resource0Changed();
        break;
    case 1:
        emit resource1Changed();
        break;
    case 2:
        emit resource2Changed();
        break;
    default:
        emit resource3Changed();
        break;
    }
}

Resource* Screen::cellResource(const QString& layout, int index) const
{
    // Uses find on the mutable hash, not constFind: lookUp writes its result into the stored cell
    // itself, which saves a second search.
    const auto it = m_cells.find(layout);
    if (it == m_cells.end() || index < 0 || index >= it->size())
        return nullptr;
    return lookUp((*it)[index]);
}

QString Screen::cellResourceId(const QString& layout, int index) const
{
    const auto it = m_cells.constFind(layout);
    if (it == m_cells.constEnd() || index < 0 || index >= it->size())
        return QString();
    const Cell& cell = it->at(index);
    // A cell of a workspace that is gone names nothing any more.
    if (!cell.found)
        return cell.workspace ? cell.id : QString();
    return cell.resource ? cell.resource->id() : QString();
}

void Screen::setCellResource(const QString& layout, int index, Resource* resource)
{
    auto it = m_cells.find(layout);
    if (it == m_cells.end() || index < 0 || index >= it->size())
        return;
    (*it)[index] = cellOf(resource);
    // The start data of the panes follow the cells of the layout on show.
    if (layout == m_currentLayout && index < 4)
        setCurrentCell(index, it->at(index));
}

Screen::Cell Screen::cellState(const QString& layout, int index) const
{
    const auto it = m_cells.constFind(layout);
    if (it == m_cells.constEnd() || index < 0 || index >= it->size())
        return Cell();
    return it->at(index);
}

void Screen::restoreCell(const QString& layout, int index, const Cell& cell)
{
    auto it = m_cells.find(layout);
    if (it == m_cells.end() || index < 0 || index >= it->size())
        return;
    (*it)[index] = cell;
    if (layout == m_currentLayout && index < 4)
        setCurrentCell(index, cell);
}

void Screen::setCellReference(const QString& layout, int index, const QString& resourceId, WorkspaceBase* workspace)
{
    auto it = m_cells.find(layout);
    if (it == m_cells.end() || index < 0 || index >= it->size())
        return;
    Cell cell;
    cell.id = resourceId;
    cell.workspace = workspace;
    // An empty id leaves nothing to look up, so the cell is found and empty at once; any other id
    // stays pending until lookUp settles it.
    cell.found = resourceId.isEmpty();
    (*it)[index] = cell;
    if (layout == m_currentLayout && index < 4)
        setCurrentCell(index, cell);
}

BrowserInstance* Screen::browserInstance(int pane) const
{
    return (pane >= 1 && pane <= m_instances.size()) ? m_instances.at(pane - 1) : nullptr;
}

void Screen::setCell(int index, QString id)
{
    Resource* resource = nullptr;
    if (!id.isEmpty() && m_host)
        resource = m_host->findResource(id);
    // The slot is written before the layout is checked. A negative index means slot 3, and one
    // above 3 is clamped to it; the stored cells change only if the layout has that index.
    setResourceAt(index < 0 ? 3 : index, resource);
    auto it = m_cells.find(m_currentLayout);
    if (it == m_cells.end())
        return;
    if (index < 0 || index >= it->size()) {
        qCWarning(lcScreens) << "Screen::setCell index" << index << "is outside layout" << m_currentLayout;
        return;
    }
    (*it)[index] = cellOf(resource);
}

// Goes by the stored cells, not the slots, and looks pending ones up on the way. A pending cell
// whose workspace has not read its list fails the check like an empty one.
bool Screen::Validate() const
{
    const auto it = m_cells.constFind(m_currentLayout);
    if (it == m_cells.constEnd())
        return true;
    for (int i = 0; i < it->size(); ++i) {
        if (!cellResource(m_currentLayout, i))
            return false;
    }
    return true;
}

// Brings up the window but starts no browser. The generation rises on each call, even when the
// window exists already, so pane starts queued before it are dropped.
void Screen::Show(ModelHost* host, Screen* from)
{
    if (host)
        m_host = host;
    ++m_showGeneration;
    setHasSavedState(ProcessUtil::ManageState(Enum::Create, crc(), false));
    if (!m_window)
        m_window = new ScreenView(m_host, this, nullptr);
    ScreenView* view = m_window.data();
    if (from && from->window()) {
        ScreenView* other = from->window();
        view->resize(other->size());
        view->move(other->pos());
        view->showFooter();
    }
    view->show();
    if (view->windowState() & Qt::WindowMinimized)
        view->setWindowState(Qt::WindowActive);
    view->activateWindow();
    setIsRunning(true);
}

// Hides the window only: the pane browsers run on and the running flag stays, unlike with Destroy.
void Screen::hide()
{
    if (m_window)
        m_window->hide();
}

void Screen::Destroy(Enum::ManageStateAction action)
{
    setIsRunning(false);
    // The members are emptied before the instances are told to end, so a window report that still
    // arrives finds no target in paneReady and is dropped.
    const QList<BrowserInstance*> instances = m_instances;
    m_instances.clear();
    m_targets.clear();
    for (BrowserInstance* instance : instances)
        instance->destroy();
    if (m_window) {
        ScreenView* view = m_window.data();
        m_window.clear();
        view->release();
        view->close();
        view->deleteLater();
    }
    std::function<void()> clean;
    // Create and Check act on the state at once and keep the answer. None leaves the state and its
    // flag alone. Other actions become a clean-up that runs after the panes of this close.
    if (action == Enum::Create || action == Enum::Check) {
        setHasSavedState(ProcessUtil::ManageState(action, crc(), false));
    } else if (action != Enum::None) {
        // Removing a screen's state always answers false. The folders are
        // cleaned once the pane browsers have ended; panes of a later show
        // wait for that, and get their marker back afterwards.
        setHasSavedState(false);
        QPointer<Screen> self(this);
        const QString identity = crc();
        clean = [self, action, identity]() {
            ProcessUtil::ManageState(action, identity, false);
            if (self)
                self->setHasSavedState(self->isRunning() && ProcessUtil::ManageState(Enum::Create, identity, false));
        };
    }
    if (instances.isEmpty()) {
        if (clean)
            clean();
        return;
    }
    // Each instance stays until its child has ended (killed after the close
    // grace period), and new panes start only then: two browsers must never
    // share a profile folder. The context is the application, so the clean-up
    // also runs for a screen that was deleted meanwhile.
    QPointer<Screen> self(this);
    // The first counter belongs to this close, m_ending adds up over closes. If a screen with four
    // panes is closed, shown and closed again before the first browsers end, m_ending is 8 while
    // each close counts its own 4. Both are set in full before the first whenEnded, so an early
    // report cannot bring them to 0 too soon.
    auto remaining = std::make_shared<int>(instances.size());
    m_ending += instances.size();
    for (BrowserInstance* instance : instances) {
        QPointer<BrowserInstance> guard(instance);
        instance->whenEnded(qApp, [self, guard, remaining, clean]() {
            // Deferred: the instance may be the sender of the report being handled.
            if (guard)
                guard->deleteLater();
            // This comes before panesEnded, so a waiting pane does not start in folders that are
            // about to be cleaned.
            if (--*remaining == 0 && clean)
                clean();
            if (self && --self->m_ending == 0)
                self->panesEnded();
        });
    }
}

void Screen::panesEnded()
{
    // Copied and cleared first: a queued start may find m_ending above 0 again and append itself
    // anew, which must not touch the list being walked.
    const QList<std::function<void()>> waiting = m_afterEnding;
    m_afterEnding.clear();
    for (const std::function<void()>& fn : waiting)
        fn();
}

// Expects m_instances to be empty, as Destroy leaves it, since panes are appended. Instance names
// count from 1 like the panes: with a crc of ab12, pane 2 is named ab12-2.
void Screen::initBrowserInstances()
{
    int panes = 3;
    if (m_currentLayout == QLatin1String("single"))
        panes = 1;
    else if (m_currentLayout == QLatin1String("four"))
        panes = 4;
    else if (m_currentLayout == QLatin1String("twoh") || m_currentLayout == QLatin1String("twov"))
        panes = 2;
    for (int i = 0; i < panes; ++i)
        m_instances.append(new BrowserInstance(m_host, this));
    const QString domain = SystemVars::GetInstance() ? SystemVars::GetInstance()->domain : QString();
    for (int i = 0; i < m_instances.size(); ++i) {
        m_instances.at(i)->setInstanceName(QStringLiteral("%1-%2").arg(crc()).arg(i + 1));
        m_instances.at(i)->StartServer(domain);
    }
}

void Screen::startBrowserInstance(int pane, QObject* host, int controlIndex, Resource* resource, int isRestored)
{
    BrowserInstance* instance = browserInstance(pane);
    if (!instance) {
        qCWarning(lcScreens) << "Screen::startBrowserInstance no instance for pane" << pane;
        return;
    }
    if (m_ending > 0) {
        // The browsers of a close still run in this screen's folders.
        qCInfo(lcScreens) << "Screen::startBrowserInstance pane" << pane << "waits for the browsers of the last close";
        QPointer<QObject> guardHost(host);
        QPointer<Resource> guardResource(resource);
        const quint64 generation = m_showGeneration;
        // The queue is a member and goes with the screen, so a bare this will do. The container
        // and the resource may be freed during the wait: without the container the start is
        // dropped, without the resource it goes on with null.
        m_afterEnding.append([this, pane, guardHost, controlIndex, guardResource, isRestored, generation]() {
            if (generation != m_showGeneration || !m_window || !guardHost)
                return;
            startBrowserInstance(pane, guardHost.data(), controlIndex, guardResource.data(), isRestored);
        });
        return;
    }
    WorkspaceBase* workspace = resource ? resource->workspace() : nullptr;
    ProcessUtil::createBrowserProcess(workspace, resource, instance, isRestored, false, -1, -1, -1, -1, false);
    const bool connected = m_targets.contains(instance);
    m_targets[instance] = PaneTarget{host, controlIndex};
    if (!connected) {
        connect(instance, &BrowserProcess::readyToInject, this,
                [this, instance](int windowId) { paneReady(instance, windowId); });
    }
    getStorageUsage();
}

void Screen::paneReady(BrowserInstance* instance, int windowId)
{
    const auto it = m_targets.constFind(instance);
    if (it == m_targets.constEnd() || !m_window)
        return;
    if (!it->host) {
        qCWarning(lcScreens) << "Screen::paneReady the pane's container is gone; report dropped";
        return;
    }
    emit m_window->browserAcquired(it->host.data(), it->controlIndex, qlonglong(windowId));
}

void Screen::getStorageUsage()
{
    qint64 total = 0;
    for (BrowserInstance* instance : qAsConst(m_instances)) {
        if (!instance->cacheDir().isEmpty())
            total += FileSystemUtil::getDirSize(instance->cacheDir());
    }
    // Shifting by 20 bits divides by 1048576 and cuts the rest: 5767168 bytes, which is 5.5 times
    // that, show as 5MB.
    setStorageUsage(QStringLiteral("%1MB").arg(quint64(total) >> 20));
}

// Doubles as a watch over the panes: a browser whose memory cannot be read counts as lost and is
// restarted through the window. Panes being restored are skipped, or a call during a restart would
// ask for another one.
int Screen::getMemoryUsage()
{
    quint64 total = 0;
    for (int i = 0; i < m_instances.size(); ++i) {
        const int pane = i + 1;
        if (m_window && m_window->isRestoring(pane))
            continue;
        quint64 bytes = 0;
        if (m_instances.at(i)->MemUsage(bytes)) {
            total += bytes;
        } else if (m_window) {
            qCInfo(lcScreens) << "Screen::getMemoryUsage pane" << pane << "of" << name() << "was lost; restarting it";
            m_window->restoreBrowser(pane);
        }
    }
    const int mib = int(total >> 20);
    setMemoryUsage(QStringLiteral("%1MB").arg(mib));
    return mib;
}

void Screen::update(BrowserProcess::UpdateAction action)
{
    if (!m_window)
        return;
    for (BrowserInstance* instance : qAsConst(m_instances))
        instance->update(action);
}

// Call this while the resource still exists, since its id is read. Found cells are compared by
// pointer; a pending one has no pointer yet, so its id decides. Slots are emptied through
// setResourceAt to send their signals, the stored cells silently.
void Screen::resourceDeleted(Resource* resource)
{
    if (!resource)
        return;
    const QString id = resource->id();
    auto holds = [resource, &id](const Cell& cell) {
        return cell.found ? cell.resource.data() == resource : cell.id == id;
    };
    for (int i = 0; i < 4; ++i) {
        if (holds(m_resource[i]))
            setResourceAt(i, nullptr);
    }
    // The stored cells go with the resource row through the foreign keys.
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it) {
        for (Cell& cell : *it) {
            if (holds(cell))
                cell = Cell();
        }
    }
}

// Sets marks and clears none. A found cell asks its resource, which may have turned up in another
// workspace than the cell names.
void Screen::markWorkspacesForExport()
{
    // The workspace a cell names is known without reading its list.
    for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it) {
        for (const Cell& cell : *it) {
            WorkspaceBase* workspace =
                cell.found ? (cell.resource ? cell.resource->workspace() : nullptr) : cell.workspace.data();
            if (workspace)
                workspace->setChecked(true);
        }
    }
}

void Screen::save()
{
    setIsSaved(true);
}

void Screen::showToolBox() {}

// The expanded flag follows the footer; without a window neither changes.
void Screen::showFooter()
{
    if (!m_window)
        return;
    m_window->showFooter();
    setScreenListExpanded(true);
}

void Screen::hideFooter()
{
    if (!m_window)
        return;
    m_window->hideFooter();
    setScreenListExpanded(false);
}

ScreenView* Screen::window() const
{
    return m_window.data();
}
