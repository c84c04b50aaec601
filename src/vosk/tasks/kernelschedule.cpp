#include "vosk/tasks/kernelschedule.h"

#include <algorithm>
#include <chrono>

#include "vosk/tasks/fakethread.h"
#include "vosk/tasks/kernel.h"
#include "vosk/tasks/task.h"
#include "vosk/utils/timer/globaltime.h"

namespace vosk {

std::int64_t CKernelSchedule::SteadyMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CKernelSchedule::BeginPass()
{
    workNow = false;
    lastDues.swap(dues);
    dues.clear();
}

void CKernelSchedule::BeginUpdate(const CTask* task, unsigned int passTime)
{
    current = task;
    currentDueCame = currentGaveWay = false;
    currentLast = SaidDue{task, 0, 0, nullptr, 0};
    if (const SaidDue* said = LastSaid(task)) {
        currentLast = *said;
        currentDueCame = std::int32_t(said->due - passTime) <= 0;
    }
    currentStartUs = workClock();
}

void CKernelSchedule::EndPass() { current = nullptr; }

const CKernelSchedule::SaidDue* CKernelSchedule::LastSaid(const CTask* task) const
{
    for (const SaidDue& said : lastDues)
        if (said.task == task)
            return &said;
    return nullptr;
}

CKernelSchedule::SaidDue& CKernelSchedule::Said(const CTask* task, unsigned int globalTime)
{
    for (SaidDue& said : dues)
        if (said.task == task) {
            if (std::int32_t(globalTime - said.due) < 0)
                said.due = globalTime;
            return said;
        }
    dues.push_back({task, globalTime, 0, nullptr, 0});
    return dues.back();
}

void CKernelSchedule::Say(unsigned int globalTime)
{
    if (!current) {
        Said(nullptr, globalTime);
        return;
    }
    SaidDue& said = Said(current, globalTime);
    said.workUs = currentLast.workUs;
    if (currentDueCame && !currentGaveWay)
        said.workUs = workClock() - currentStartUs;
}

bool CKernelSchedule::GiveWay(TaskList::const_iterator later, TaskList::const_iterator end)
{
    if (!current)
        return false;
    const std::uint32_t now = GetGlobalTime();
    for (auto it = later; it != end; ++it) {
        const SaidDue* other = LastSaid(*it);
        if (!other || (*it)->IsStopped())
            continue;
        if (currentLast.waitedFor == other->task) {
            // Waiting for this time already (it goes on until that task has run), or waited
            // and that task has moved on since: no second wait for it.
            if (currentLast.waitedDue != other->due)
                continue;
        } else {
            // Due now or before the work would end, and not overdue (a pass late for both
            // runs them in their order); work under a millisecond holds nothing back on the
            // millisecond clock.
            const std::int64_t ahead = std::int32_t(other->due - now);
            if (ahead < 0 || currentLast.workUs < 1000 || ahead * 1000 >= currentLast.workUs)
                continue;
        }
        currentGaveWay = true;
        SaidDue& said = Said(current, other->due);
        said.workUs = currentLast.workUs;
        said.waitedFor = other->task;
        said.waitedDue = other->due;
        return true;
    }
    return false;
}

unsigned int CKernelSchedule::IdleTime(bool jobsRun) const
{
    if (workNow)
        return 0;
    unsigned int wait = CKernel::kMaxIdleWait;
    bool haveDue = false;
    unsigned int due = 0;
    for (const SaidDue& said : dues)
        if (!haveDue || std::int32_t(said.due - due) < 0) {
            due = said.due;
            haveDue = true;
        }
    if (haveDue) {
        // Signed: a time already past (also across a wrap of the clock) is due now.
        const std::int32_t left = std::int32_t(due - GetGlobalTime());
        if (left <= 0)
            return 0;
        wait = std::min(wait, unsigned(left));
    }
    unsigned int jobs = 0;
    if (jobsRun && GetFakeThreadsWait(jobs))
        wait = std::min(wait, jobs);
    return wait;
}

}  // namespace vosk
