using Tovin;

namespace Game
{
    // The same class in a second build of the game: one field changed its default, one is new.
    public class Player : Entity
    {
        public int Speed = 6;
        public int Lives = 3;
    }
}
