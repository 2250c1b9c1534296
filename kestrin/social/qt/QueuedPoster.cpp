/*
 * Queues a call for the context object and returns whether Qt accepted it.
 */
#include "kestrin/social/qt/QueuedPoster.h"

#include <QMetaObject>

bool QueuedPoster::Post(std::function<void()> call)
{
    return QMetaObject::invokeMethod(context_, [call = std::move(call)] { call(); }, Qt::QueuedConnection);
}
