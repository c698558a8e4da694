#ifndef KVQ_RECEIVER_RANGE_H
#define KVQ_RECEIVER_RANGE_H

namespace kvq {

/*!
 * \brief The numbers behind a range control: minimum, maximum, step, start
 * value and minimum length, with the arithmetic between values and slider
 * positions.
 *
 * Slider positions are the whole numbers 0 to nsteps - 1; position p stands for
 * the value p * step + min. Callers give a step above 0 and a minimum below the
 * maximum. Making a Range applies the configured Qt style sheet once, so a
 * QApplication must exist.
 *
 * The arithmetic is also offered as static functions of the plain numbers.
 */
class Range
{
public:
    Range(double minv, double maxv, double step, double default_value, int min_length);

    //! The slider position for \p val limited to min..max, not yet made whole.
    double demap_range(double val) const;
    //! The value at slider \p position.
    double map_range(double position) const;
    //! The whole slider position nearest to \p val, limited to 0..nsteps - 1.
    int position_of(double val) const;

    //! Decimals a counter shows for \p step: those of the step's fractional
    //! part (at most 13) plus 2; for a whole step 1 below a \p max of 100, else 0.
    static int precision_for(double step, double max);
    //! Number of slider positions for the span \p minv..\p maxv in \p step.
    static int nsteps_for(double minv, double maxv, double step);
    //! Digits after the point in the shortest decimal form that reads back as
    //! \p value.
    static int shortest_decimals(double value);
    static double demap(double val, double minv, double maxv, double step);
    static double map(double position, double minv, double step);
    //! Rounds to the nearest whole number, an exact half to the even neighbour.
    static double round_half_even(double x);

    double min;
    double max;
    double step;
    double default_value;
    int min_length;
    int precision = 0;
    int nsteps = 0;

private:
    void find_precision();
    void find_nsteps();
};

} // namespace kvq

#endif
