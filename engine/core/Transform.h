#pragma once
// Transform: local placement relative to the parent, and the ordered child list.
#include <string_view>
#include <vector>
#include "engine/core/Math.h"

namespace eng {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // Local placement (relative to the parent; world placement for a root).
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& r);
    /// Both at once: the object (and its subtree) is marked moved once.
    void setLocalPositionAndRotation(const Vec3& p, const Quat& r);
    void setLocalScale(const Vec3& s);
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(Quat::euler(degrees)); }

    // World placement.
    Vec3 position() const;
    Quat rotation() const;
    /// World scale, ignoring the shear a rotated parent with non-uniform scale can give.
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& r);
    void setEulerAngles(const Vec3& degrees) { setRotation(Quat::euler(degrees)); }
    /// Rotation about the object's own axis (degrees), like turning it in its local frame.
    void rotateLocal(const Vec3& axis, float degrees);
    /// Moves the object by an offset given in its own (local) axes.
    void translateLocal(const Vec3& offset);

    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const { return localToWorld().inverse(); }
    Vec3 transformPoint(const Vec3& local) const { return localToWorld().transformPoint(local); }
    Vec3 inverseTransformPoint(const Vec3& world) const { return worldToLocal().transformPoint(world); }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    /// Re-parents (nullptr: to the scene's top level). With keepWorld the object stays where
    /// it is in the world; otherwise its local values are kept.
    void setParent(Transform* newParent, bool keepWorld = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    /// Descendant by a path of names separated by "/", such as "InGame/GameTimer".
    Transform* find(std::string_view path) const;
    int siblingIndex() const;
    bool isChildOf(const Transform& ancestor) const;

    /// Increases whenever the world placement of this transform may have changed.
    unsigned version() const { return version_; }

private:
    friend class GameObject;
    friend class Scene;
    void markDirty();
    void detachFromParent();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    mutable Mat4 world_{};
    mutable bool dirty_ = true;
    unsigned version_ = 0;
};

}  // namespace eng
