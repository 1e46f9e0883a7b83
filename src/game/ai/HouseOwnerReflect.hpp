/*
 * Registers the shared house-owner fields and operations, under their string names, on the builder
 * of a concrete owner class. The body is a template, so a source that calls ReflectOwner has to
 * include this header; EnemyController2 does so and then adds its own fields. The includes supply
 * the full types behind the references that HouseOwner.hpp only declares forward.
 */
#pragma once

// The fields and operations both house owners register; included by their sources.

#include "game/ai/DoorController.hpp"
#include "game/ai/HouseOwner.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/nav/NavAgent.hpp"
#include "platform/render/ParticleEffect.hpp"

namespace sneak::game {

// T is the concrete owner, whose members here are inherited from HouseOwner. The private
// currentPatrolPoints can be named because this function is itself a member of HouseOwner.
template <class T>
void HouseOwner::ReflectOwner(TypeBuilder<T>& t) {
    // The strings are the names scene data refers to, so renaming one means changing the scenes
    // that use it.
    t.Field("agent", &T::agent)
        .Field("animator", &T::animator)
        .Field("slapParticleSystem", &T::slapParticleSystem)
        .Field("lookAtTransform", &T::lookAtTransform)
        .Field("agentSpeed", &T::agentSpeed)
        .Field("agentRunningSpeed", &T::agentRunningSpeed)
        .Field("idleTime", &T::idleTime)
        .Field("rayCastDistance", &T::rayCastDistance)
        .Field("rayCastDistance_Back", &T::rayCastDistance_Back)
        .Field("distanceBTWPlayerandEnemy_X_Axis", &T::distanceBTWPlayerandEnemy_X_Axis)
        .Field("distanceBTWPlayerandEnemy_Y_Axis", &T::distanceBTWPlayerandEnemy_Y_Axis)
        .Field("patrolPoints", &T::patrolPoints)
        .Field("currentPatrolPoints", &T::currentPatrolPoints)
        .Field("rayCastPosition_Right", &T::rayCastPosition_Right)
        .Field("rayCastPosition_Middle", &T::rayCastPosition_Middle)
        .Field("rayCastPosition_Left", &T::rayCastPosition_Left)
        .Field("rayCastPosition_Back_Right", &T::rayCastPosition_Back_Right)
        .Field("rayCastPosition_Back_Middle", &T::rayCastPosition_Back_Middle)
        .Field("rayCastPosition_Back_Left", &T::rayCastPosition_Back_Left)
        .Field("isBackRayCast", &T::isBackRayCast)
        .Field("alertSign", &T::alertSign)

        .Field("detectionLayer", &T::detectionLayer)
        .Field("destinationPoint", &T::destinationPoint)
        .Field("isIdle", &T::isIdle)
        .Field("isPlayerDetected", &T::isPlayerDetected)
        .Field("doorController", &T::doorController)
        .Field("target", &T::target)
        .Op("SetDestinationAtStart", &T::SetDestinationAtStart)
        .Op("SetDestinationAfter_Drop", &T::SetDestinationAfter_Drop)
        .Op("PlayHitSound", &T::PlayHitSound);
}

} // namespace sneak::game
